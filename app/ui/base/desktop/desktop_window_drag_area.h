#pragma once

#include <QPoint>
#include <QWidget>

// A strip that moves its window: pressing and dragging in it moves the
// window through the window system (X11 and Wayland), a double click
// toggles between maximised and normal size. Children that take the mouse
// themselves (buttons) keep their clicks.
class DesktopWindowDragArea : public QWidget {
    Q_OBJECT
public:
    explicit DesktopWindowDragArea(QWidget* parent = nullptr);

    // Toggles the window holding `widget` between maximised and normal.
    static void toggleMaximized(QWidget* widget);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Where a manual move started, when the window system cannot move the
    // window itself.
    bool manualMove_ = false;
    QPoint pressGlobal_;
    QPoint windowStart_;
};
