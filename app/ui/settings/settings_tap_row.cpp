/*
 * Turns left-button releases and the Space and Return keys into one call, tap(), which runs the
 * stored action only while the row is tappable. Hover and focus feed highlighted(), which the
 * painting reads to decide on the fill before it hands over to paintContent().
 */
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
    // An empty action also takes the row out of the Tab order.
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
    // A press dragged off the row before the release runs nothing.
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

void SettingsTapRow::setHighlight(const Highlight& highlight)
{
    highlight_ = highlight;
    update();
}

void SettingsTapRow::paintContent(QPainter&, const QuorvixColors&) {}

void SettingsTapRow::paintEvent(QPaintEvent*)
{
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (highlighted()) {
        // The highlight holds a pointer to a colour member, looked up at each paint, so it follows
        // the theme.
        QColor fill = c.*highlight_.color;
        fill.setAlphaF(highlight_.alpha);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).marginsRemoved(highlight_.inset), highlight_.radius, highlight_.radius);
    }
    // After a fill the painter still carries no pen and the fill brush, so an override must set
    // its own.
    paintContent(p, c);
}
