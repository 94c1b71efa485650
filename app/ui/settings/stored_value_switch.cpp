/*
 * Draws a switch from `on_`, which setOn() alone changes. Mouse and keys go through click(), which
 * emits the opposite value and leaves the drawing as it is until the page answers with setOn().
 */
#include "ui/settings/stored_value_switch.h"

#include "res/theme/quorvix_colors_x.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

StoredValueSwitch::StoredValueSwitch(QWidget* parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void StoredValueSwitch::setOn(bool on)
{
    // Showing the value already shown costs no repaint, so a page may call this after a refused
    // request too.
    if (on_ == on) return;
    on_ = on;
    update();
}

void StoredValueSwitch::click()
{
    if (isEnabled()) emit toggleRequested(!on_);
}

void StoredValueSwitch::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) click();
}

void StoredValueSwitch::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) {
        click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void StoredValueSwitch::paintEvent(QPaintEvent*)
{
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // At 42 by 24 the track is 40 by 18 from (1, 3). The thumb is then 18 - 4 = 14 wide, with its
    // left edge at 3 when off and at 41 - 2 - 14 = 25 when on.
    const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
    p.setPen(on_ ? Qt::NoPen : QPen(c.borderStrong, 1));
    p.setBrush(on_ ? c.primary : c.fieldBackground);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal d = track.height() - 4;
    const qreal x = on_ ? track.right() - 2 - d : track.left() + 2;
    p.setPen(Qt::NoPen);
    p.setBrush(on_ ? QColor(Qt::white) : c.textTertiary);
    p.drawEllipse(QRectF(x, track.top() + 2, d, d));
    // The focus ring comes last, just outside the track.
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(c.primary, 1.5));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 1.5, -0.5, -1.5), track.height() / 2 + 1, track.height() / 2 + 1);
    }
}
