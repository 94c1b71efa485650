#pragma once

#include "domain/models/payment_method_model.h"
#include "ui/base/desktop/desktop_glyph.h"

#include <QString>
#include <QStringList>

#include <functional>

class QPainter;

// What the billing screens draw alike: their glyphs, amounts and the badge
// of a payment method.
namespace BillingViewParts {

DesktopGlyph documentGlyph();
DesktopGlyph dollarGlyph();
DesktopGlyph downloadGlyph();
DesktopGlyph renewGlyph();
DesktopGlyph creditCardGlyph();
DesktopGlyph checkCircleGlyph();
DesktopGlyph emptyCircleGlyph();
DesktopGlyph moreVerticalGlyph();
DesktopGlyph deleteGlyph();

// The shortest decimal text that reads back as `amount`, with at least one
// digit after the point: 100 -> "100.0", 12.5 -> "12.5".
QString amountText(double amount);
// Exactly two decimals: "0.00", "1234.50".
QString twoDecimals(double amount);

// The image resource of a method's badge, or nothing (a card of another
// brand, or an unknown kind).
QString badgeResource(const PaymentMethodModel& method);
// Paints the badge into `box`: card images fill it (corners of `radius`),
// the bank image is fitted inside it, clipped to a circle when `round`.
void paintBadge(QPainter& painter, const QRectF& box, const PaymentMethodModel& method, qreal radius = 0,
                bool round = false);

// "First Last" with the blanks around it trimmed.
QString fullName(const QString& first, const QString& last);

}  // namespace BillingViewParts
