#pragma once

#include "res/theme/web_menu_icon.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

class DesktopColorTransition;

// One entry of the home shell's side navigation: an 18-pixel icon with its
// label (the icon alone, centred, when compact), an optional count badge or
// lock at the icon's top right, and, for the Phone entry, the in-call dot.
// A click emits clicked(); a locked entry still emits it.
class SideNavItem : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;
    static constexpr int kIconSize = 18;
    static constexpr int kBackgroundMs = 150;

    using TextFn = std::function<QString()>;

    SideNavItem(WebMenuIcon icon, TextFn label, QWidget* parent = nullptr);

    void setSelected(bool selected);
    void setLocked(bool locked);
    void setBadgeCount(int count);
    void setCompact(bool compact);
    // The Phone entry during a call with the panel closed: the icon in the
    // badge colour with a dot.
    void setCallDot(bool dot);
    // The hover tooltip and its delay; an empty text shows none.
    void setTooltip(TextFn text, int delayMs);

    bool isSelected() const { return selected_; }
    bool isLocked() const { return locked_; }
    int badgeCount() const { return badgeCount_; }
    bool isCompact() const { return compact_; }
    bool hasCallDot() const { return callDot_; }
    QString label() const { return label_(); }
    QString tooltipText() const { return tooltip_ ? tooltip_() : QString(); }
    // The tooltip timer (tests).
    const QTimer& tooltipTimer() const { return tooltipTimer_; }

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showTooltip();

    WebMenuIcon icon_;
    TextFn label_;
    TextFn tooltip_;
    bool selected_ = false;
    bool locked_ = false;
    bool compact_ = false;
    bool callDot_ = false;
    bool hovered_ = false;
    bool pressed_ = false;
    int badgeCount_ = 0;
    QTimer tooltipTimer_;
    DesktopColorTransition* colors_;
};
