#pragma once

#include <QWidget>

#include <functional>

// A row that runs its action on a left click (or Space / Return while it has
// the focus), with a faint hover fill; a row without an action, or disabled,
// does nothing.
class SettingsTapRow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsTapRow(QWidget* parent = nullptr);

    void setAction(std::function<void()> action);
    bool tappable() const { return static_cast<bool>(action_) && isEnabled(); }
    // Runs the action as a click does.
    void tap();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::function<void()> action_;
    bool hovered_ = false;
};
