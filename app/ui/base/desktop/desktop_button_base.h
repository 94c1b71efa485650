#pragma once

#include <QAbstractButton>

#include <functional>

// The common ground of the kit's buttons: an optional action (absent: the
// button is disabled), hover tracking, a hand pointer while active and a
// tooltip that may be read fresh from the strings table when shown.
class DesktopButtonBase : public QAbstractButton {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    explicit DesktopButtonBase(Action action, QWidget* parent = nullptr);

    bool hasAction() const { return static_cast<bool>(action_); }
    void setAction(Action action);
    bool hovered() const { return hovered_; }
    // A tooltip computed when it is shown (texts of the current language).
    void setToolTipSource(std::function<QString()> source) { toolTipSource_ = std::move(source); }
    // The tooltip as it would show now.
    QString currentToolTip() const { return toolTipSource_ ? toolTipSource_() : toolTip(); }

protected:
    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void refreshState();

private:
    Action action_;
    bool hovered_ = false;
    std::function<QString()> toolTipSource_;
};
