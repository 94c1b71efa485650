#include "ui/settings/settings_tap_row.h"

#include "res/theme/quorvix_colors_x.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

SettingsTapRow::SettingsTapRow(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
}

void SettingsTapRow::setAction(std::function<void()> action)
{
    action_ = std::move(action);
    setCursor(action_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(action_ ? Qt::TabFocus : Qt::NoFocus);
    update();
}

void SettingsTapRow::tap()
{
    if (tappable()) {
        // The action may replace it.
        const std::function<void()> action = action_;
        action();
    }
}

void SettingsTapRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap();
}

void SettingsTapRow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) {
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsTapRow::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void SettingsTapRow::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}

void SettingsTapRow::paintEvent(QPaintEvent*)
{
    if (!tappable() || !(hovered_ || hasFocus())) return;
    QColor fill = QuorvixColorsX::colors(this).primary;
    fill.setAlphaF(0.06);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
}
