/*
 * Implements a keypad button that tells a tap from a long press. Pressing starts a one-shot timer,
 * and if it runs out while the key is still down, the long-press callback runs and the press is
 * marked as used. While that mark is set, the release is swallowed; otherwise it goes to the base
 * class, whose clicked signal runs the tap callback.
 */
#include "ui/call/android_keypad/keypad_key_android.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_color.h"
#include "ui/base/kit_font.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

KeypadKeyAndroid::KeypadKeyAndroid(KeyCallback onTap, KeyCallback onLongPress, const QString& key,
                                   const QString& caption, qreal keySize, qreal captionSize, bool callScreenStyle,
                                   QWidget* parent)
    : QAbstractButton(parent), onTap_(std::move(onTap)), onLongPress_(std::move(onLongPress)), key_(key),
      caption_(caption), keySize_(keySize), captionSize_(captionSize), callScreenStyle_(callScreenStyle),
      longPressTimer_(new QTimer(this))
{
    setFixedSize(kSize, kSize);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(key);
    longPressTimer_->setSingleShot(true);
    longPressTimer_->setInterval(kLongPressMs);
    connect(longPressTimer_, &QTimer::timeout, this, &KeypadKeyAndroid::longPressed);
    connect(this, &QAbstractButton::pressed, this, [this] {
        longPressFired_ = false;
        // Qt also emits pressed when a held pointer slides back onto the key, so the delay then
        // counts from the start.
        longPressTimer_->start();
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onTap_) onTap_(key_);
    });
}

void KeypadKeyAndroid::setLongPressDelay(int ms)
{
    longPressTimer_->setInterval(ms);
}

void KeypadKeyAndroid::longPressed()
{
    // The pointer may have slid off the key before the timer ran out, and then the press no longer
    // counts.
    if (!isDown()) return;
    // A long press is never a tap as well.
    longPressFired_ = true;
    setDown(false);
    // A key without this callback reports nothing after a long hold: "5" held for 600 ms gives
    // neither a long press nor a tap.
    if (onLongPress_) onLongPress_(key_);
}

void KeypadKeyAndroid::mouseReleaseEvent(QMouseEvent* event)
{
    // Without this, a key released after 200 ms would leave the timer running into a later press.
    longPressTimer_->stop();
    if (longPressFired_) {
        longPressFired_ = false;
        event->accept();
        // Returning before the base class handles the release is what keeps clicked from being
        // emitted.
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void KeypadKeyAndroid::paintEvent(QPaintEvent*)
{
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, kSize, kSize);
    QColor fill;
    QColor keyColor;
    QColor captionColor;
    if (callScreenStyle_) {
        fill = withOpacity(Qt::white, isDown() ? 30 : 12);
        keyColor = Qt::white;
        captionColor = withOpacity(Qt::white, 60);
    } else {
        fill = isDown() ? withOpacity(c.primary, 16) : c.fieldBackground;
        keyColor = c.textPrimary;
        captionColor = c.textPrimary;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    if (callScreenStyle_) p.drawEllipse(box);
    else p.drawRoundedRect(box, 12, 12);

    p.setPen(keyColor);
    p.setFont(KitFont::font(keySize_, callScreenStyle_ ? 500 : 400));
    p.drawText(box, Qt::AlignCenter, key_);
    if (!caption_.isEmpty()) {
        p.setPen(captionColor);
        p.setFont(KitFont::font(captionSize_, 400));
        // The caption's box ends at 51, which leaves 5 pixels to the key's lower edge. The key
        // text stays centred in the whole key with or without a caption.
        p.drawText(QRectF(0, 0, kSize, 51), Qt::AlignHCenter | Qt::AlignBottom, caption_);
    }
}
