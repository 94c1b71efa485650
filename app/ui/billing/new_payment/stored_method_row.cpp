/*
 * Draws one stored payment method as a fixed-height row with a round button at its right end. The
 * row paints the badge, digits, name and pill itself, while the button is a child widget that
 * paints its own circle and passes clicks to the caller's function. resizeEvent places the button,
 * and paintEvent takes the free text width from that position, so moving the button also changes
 * where the name is cut.
 */
#include "ui/billing/new_payment/stored_method_row.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_ui.h"
#include "ui/billing/billing_view_parts.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The circle button at the end of the row.
class CircleButton : public QAbstractButton {
public:
    // The choice is fixed at construction, so showing another one takes a new button.
    CircleButton(bool chosen, QWidget* parent) : QAbstractButton(parent), chosen_(chosen)
    {
        setCursor(Qt::PointingHandCursor);
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const auto& c = QuorvixColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(DesktopUI::alpha(c.primary, 10));
            p.drawEllipse(QRectF(rect()));
        }
        // The 24-pixel icon is centred in the 36-pixel button, which leaves 6 pixels on each side.
        const QRectF icon(6, 6, 24, 24);
        (chosen_ ? BillingViewParts::checkCircleGlyph() : BillingViewParts::emptyCircleGlyph())
            .paint(p, icon, chosen_ ? c.primary : c.textSecondary);
    }
    void enterEvent(QEnterEvent* event) override
    {
        // The hover disc depends on underMouse(), so entering and leaving must each ask for a
        // repaint.
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        update();
        QAbstractButton::leaveEvent(event);
    }

private:
    bool chosen_;
};

}  // namespace

StoredMethodRow::StoredMethodRow(const PaymentMethodModel& method, bool chosen, std::function<void()> onPressed,
                                 QWidget* parent)
    : QWidget(parent), method_(method), action_(new CircleButton(chosen, this))
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The lambda keeps its own copy of the function, and an empty one makes the click do nothing.
    connect(action_, &QAbstractButton::clicked, this, [onPressed] {
        if (onPressed) onPressed();
    });
}

void StoredMethodRow::resizeEvent(QResizeEvent*)
{
    // Keeps 4 pixels free at the right and centres vertically: (76 - 36) / 2 puts the button at y
    // = 20.
    action_->move(width() - action_->width() - 4, (height() - action_->height()) / 2);
}

void StoredMethodRow::paintEvent(QPaintEvent*)
{
    const auto& c = QuorvixColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The badge: cards 60 x 30, the bank 50 x 50 in a circle.
    qreal left = 4;
    // A method without a badge leaves no hole, as its text then starts at 4 + 10 = 14.
    if (!BillingViewParts::badgeResource(method_).isEmpty()) {
        const bool bank = method_.type == PaymentMethodType::ACH;
        const QSizeF size = bank ? QSizeF(50, 50) : QSizeF(60, 30);
        const QRectF box(left, (height() - size.height()) / 2.0, size.width(), size.height());
        BillingViewParts::paintBadge(p, box, method_, 10, true);
        // The extra 10 makes up for the narrower bank badge: 4 + 50 + 10 and 4 + 60 both give 64,
        // so the text of either kind starts at 74.
        left = box.right() + (bank ? 10 : 0);
    }
    left += 10;
    const qreal right = action_->x() - 8;
    // In a very narrow row the button can lie left of the text start, and the clamp keeps the
    // width from going negative.
    const qreal width = std::max<qreal>(0, right - left);
    const bool pill = method_.isRecurrent;
    // Centres the lines as one block: 38 high without the pill, starting at y = 19, and 64 high
    // with it, starting at y = 6.
    const qreal blockHeight = 20 + 18 + (pill ? 26 : 0);
    qreal y = (height() - blockHeight) / 2.0;
    p.setFont(DesktopUI::font(14, 600));
    p.setPen(c.textHeading);
    p.drawText(QRectF(left, y, width, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("**** ") + method_.last_digits);
    y += 20;
    p.setFont(DesktopUI::font(13));
    p.setPen(c.textPrimary);
    p.drawText(QRectF(left, y, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(method_.first_name + QLatin1Char(' ') + method_.last_name, Qt::ElideRight,
                                          static_cast<int>(width)));
    y += 18;
    if (pill) {
        const QString word = CustomLocalizationsDelegate::stringsBase->recurrent();
        p.setFont(DesktopUI::font(12, 600));
        // 100 wide, wider when the word needs it.
        const qreal pillWidth = std::max<qreal>(100, std::ceil(p.fontMetrics().horizontalAdvance(word)) + 34);
        const QRectF box(left, y + 3, pillWidth, 22);
        QColor fill = c.highlight;
        fill.setAlphaF(0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, 10, 10);
        BillingViewParts::renewGlyph().paint(p, QRectF(box.left() + 8, box.top() + 3, 16, 16), Qt::white);
        p.setPen(Qt::white);
        // The 28 covers the 8 margin, the 16 glyph and a 4 gap. With the 4 at the right that takes
        // 32 of the 34 added to the word's width.
        p.drawText(box.adjusted(28, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, word);
    }
    p.setPen(QPen(c.divider, 0.5));
    p.drawLine(QPointF(0, height() - 0.5), QPointF(this->width(), height() - 0.5));
}
