/*
 * Draws a checkable button as a switch and decides what a click does to it. Clicks and keys end in
 * nextCheckState(), where the mode either flips the checked state or only emits a request. That
 * inherited checked state is the one value the painting, isOn() and the requests read, and
 * showValue() sets it from outside.
 */
#include "ui/settings/settings_switch.h"

#include "res/theme/quorvix_colors_x.h"

#include <QKeyEvent>
#include <QPainter>
#include <QSignalBlocker>

SettingsSwitch::SettingsSwitch(QWidget* parent, Mode mode) : QAbstractButton(parent), mode_(mode)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::TabFocus);
}

void SettingsSwitch::showValue(bool on)
{
    // The blocker holds back `toggled`; setChecked() still repaints, since that does not go
    // through a signal.
    const QSignalBlocker block(this);
    setChecked(on);
}

void SettingsSwitch::nextCheckState()
{
    if (mode_ == Mode::toggles) {
        QAbstractButton::nextCheckState();
        return;
    }
    // The checked state stays as it was: a switch shown on emits false and remains on until the
    // page calls showValue().
    emit toggleRequested(!isChecked());
}

void SettingsSwitch::keyPressEvent(QKeyEvent* event)
{
    // Space is the button's own key; Return asks as well.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void SettingsSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    const QRectF track(2, 5, width() - 4, 14);
    QColor trackColor = isChecked() ? c.primary : c.divider;
    trackColor.setAlphaF(isChecked() ? 0.5 : 0.8);
    p.setPen(Qt::NoPen);
    p.setBrush(trackColor);
    p.drawRoundedRect(track, 7, 7);
    const qreal d = 20;
    // At the fixed 40 by 24 size the thumb's left edge is 0 when off and 40 - 20 = 20 when on,
    // with its top at 2.
    const QRectF thumb(isChecked() ? width() - d : 0, (height() - d) / 2, d, d);
    if (hovered_ || hasFocus()) {
        QColor halo = isChecked() ? c.primary : c.textSecondary;
        halo.setAlphaF(hasFocus() ? 0.24 : 0.12);
        p.setBrush(halo);
        p.drawEllipse(thumb.adjusted(-2, -2, 2, 2));
    }
    p.setBrush(isChecked() ? c.primary : c.cardBackground);
    p.setPen(isChecked() ? Qt::NoPen : QPen(c.borderStrong, 1));
    p.drawEllipse(thumb.adjusted(0.5, 0.5, -0.5, -0.5));
}

void SettingsSwitch::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SettingsSwitch::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}
