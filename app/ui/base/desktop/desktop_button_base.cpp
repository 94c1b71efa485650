#include "ui/base/desktop/desktop_button_base.h"
#include "utils/plain_text.h"

#include <QEnterEvent>
#include <QHelpEvent>
#include <QToolTip>

DesktopButtonBase::DesktopButtonBase(Action action, QWidget* parent) : QAbstractButton(parent), action_(std::move(action))
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_();
    });
    refreshState();
}

void DesktopButtonBase::setAction(Action action)
{
    action_ = std::move(action);
    refreshState();
}

void DesktopButtonBase::refreshState()
{
    setEnabled(hasAction());
    setCursor(hasAction() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

bool DesktopButtonBase::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && toolTipSource_) {
        const QString tip = toolTipSource_();
        if (tip.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), PlainText::toolTip(tip), this);
        return true;
    }
    return QAbstractButton::event(event);
}

void DesktopButtonBase::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void DesktopButtonBase::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}
