#pragma once

#include "ui/base/desktop/desktop_window_drag_area.h"

class QScrollArea;
class TXText;

// The right half of the sign-in layout: the form, at most 400 wide, centred
// and scrolled when the window is too low; under it a thin divider and the
// footer ("Protected by Quorvix Security · <year>"). In the compact form (no
// brand panel) a logo row comes first. The top 40 pixels move the window
// like a title bar where the form leaves them free.
class FormPanel : public DesktopWindowDragArea {
    Q_OBJECT
public:
    static constexpr int kMaxContentWidth = 400;
    static constexpr int kDragStripHeight = 40;

    explicit FormPanel(QWidget* content, QWidget* parent = nullptr);

    void setCompact(bool compact);
    bool compact() const { return compact_; }
    QWidget* content() const { return content_; }
    QString footerText() const;
    QWidget* logoRow() const { return logoRow_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void retext();
    bool inDragStrip(const QPointF& position) const;

    QWidget* content_;
    QWidget* logoRow_;
    TXText* footer_;
    QScrollArea* scroll_;
    // The year of the local clock when the panel was built.
    int year_;
    bool compact_ = false;
    bool dragging_ = false;
};
