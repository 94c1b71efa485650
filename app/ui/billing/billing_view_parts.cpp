/*
 * Supplies the pieces that billing screens share: glyphs made from SVG elements, amounts and names
 * as text, and the badge of a payment method. The functions keep no state between calls.
 * paintBadge asks badgeResource for the image path and draws nothing when there is none.
 */
#include "ui/billing/billing_view_parts.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_ui.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <QLocale>

#include <algorithm>

namespace BillingViewParts {

DesktopGlyph documentGlyph()
{
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z\"/><path d=\"M14 3v5h5\"/>"
        "<path d=\"M9 13h6M9 17h6\"/>");
}

DesktopGlyph dollarGlyph()
{
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M12 2v20\"/><path d=\"M17 6H9.5a3.5 3.5 0 0 0 0 7h5a3.5 3.5 0 0 1 0 7H6\"/>");
}

DesktopGlyph downloadGlyph()
{
    return DesktopGlyph::fromSvgElements("<path d=\"M12 4v11\"/><path d=\"M7 10l5 5 5-5\"/><path d=\"M5 20h14\"/>");
}

DesktopGlyph renewGlyph()
{
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M20 11a8 8 0 0 0-14.3-4.9L4 8\"/><path d=\"M4 3v5h5\"/>"
        "<path d=\"M4 13a8 8 0 0 0 14.3 4.9L20 16\"/><path d=\"M20 21v-5h-5\"/>");
}

DesktopGlyph creditCardGlyph()
{
    return DesktopGlyph::fromSvgElements(
        "<rect x=\"3\" y=\"5\" width=\"18\" height=\"14\" rx=\"2\"/><path d=\"M3 10h18M7 15h3\"/>");
}

DesktopGlyph checkCircleGlyph()
{
    return DesktopGlyph::fromSvgElements("<circle cx=\"12\" cy=\"12\" r=\"9\"/><path d=\"M8 12.5l2.7 2.7L16 9.8\"/>");
}

DesktopGlyph emptyCircleGlyph()
{
    return DesktopGlyph::fromSvgElements("<circle cx=\"12\" cy=\"12\" r=\"9\"/>");
}

// Each dot is a line only 0.01 long, so what shows is the caps of the stroke.
DesktopGlyph moreVerticalGlyph()
{
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M12 5v.01\"/><path d=\"M12 12v.01\"/><path d=\"M12 19v.01\"/>");
}

DesktopGlyph deleteGlyph()
{
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M4 7h16\"/><path d=\"M10 11v6M14 11v6\"/><path d=\"M6 7l1 12a2 2 0 0 0 2 2h6a2 2 0 0 0 2-2l1-12\"/>"
        "<path d=\"M9 7V4h6v3\"/>");
}

// The shortest 'g' form has no point for a whole number, so 100 comes out as "100" and gets ".0".
// Text with an 'e', 'n' or 'i' is an exponent form, "nan" or "inf", where an added ".0" would give
// a malformed number; 1e+20 therefore stays as it is.
QString amountText(double amount)
{
    QString text = QString::number(amount, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n'))
        && !text.contains(QLatin1Char('i')))
        text += QStringLiteral(".0");
    return text;
}

// Fixed notation avoids exponents, and QString::number adds no group separators whatever the
// locale: 1234.5 gives "1234.50".
QString twoDecimals(double amount)
{
    return QString::number(amount, 'f', 2);
}

QString badgeResource(const PaymentMethodModel& method)
{
    switch (method.type) {
    case PaymentMethodType::CREDIT_CARD:
        if (method.creditCardType == CreditCardType::VISA) return QStringLiteral(":/assets/images/visa.png");
        if (method.creditCardType == CreditCardType::MASTERCARD) return QStringLiteral(":/assets/images/mastercard.png");
        return {};
    case PaymentMethodType::AMERICAN_EXPRESS: return QStringLiteral(":/assets/images/amex.png");
    case PaymentMethodType::ACH: return QStringLiteral(":/assets/images/ach.png");
    case PaymentMethodType::NONE: return {};
    }
    // Reached only by a value outside the listed kinds, which gets no badge either.
    return {};
}

void paintBadge(QPainter& p, const QRectF& box, const PaymentMethodModel& method, qreal radius, bool round)
{
    const QString resource = badgeResource(method);
    if (resource.isEmpty()) return;
    const QImage image(resource);
    // A resource that cannot be loaded leaves the box unpainted.
    if (image.isNull()) return;
    // The clip and the render hints set below belong to the badge alone; restore() gives the
    // caller's painter its own back. Each setClipPath replaces the clip in force instead of
    // narrowing it.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (method.type == PaymentMethodType::ACH) {
        // The largest centred square keeps the image undistorted: a box of 48 by 32 at the origin
        // gives a side of 32 starting at (8, 0). `radius` has no effect on this branch, just as
        // `round` has none on the other.
        const qreal side = std::min(box.width(), box.height());
        const QRectF fitted(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
        if (round) {
            QPainterPath circle;
            circle.addEllipse(fitted);
            p.setClipPath(circle);
        }
        p.drawImage(fitted, image);
    } else {
        if (radius > 0) {
            QPainterPath rounded;
            rounded.addRoundedRect(box, radius, radius);
            p.setClipPath(rounded);
        }
        // The image is stretched to the box, so the proportions of the box decide how the card
        // looks.
        p.drawImage(box, image);
    }
    p.restore();
}

// Trimming also removes the joining space when one part is empty: "" and "Lee" give "Lee", and two
// empty parts give an empty text, which callers can test for.
QString fullName(const QString& first, const QString& last)
{
    return (first + QLatin1Char(' ') + last).trimmed();
}

}  // namespace BillingViewParts
