#pragma once

#include "domain/models/payment_method_model.h"
#include "ui/base/desktop/desktop_glyph.h"

#include <QAbstractButton>
#include <QString>
#include <QStringList>

#include <functional>

class QPainter;

// What the billing screens draw alike: their glyphs, amounts, the badge of
// a payment method, the option rows with a check box and the cards.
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

// An option of a form: a square check box (ticked when on, in the primary
// colour) and one or two lines of text, a thin line under the row. A click
// flips it.
class BillingCheckRow : public QAbstractButton {
    Q_OBJECT
public:
    BillingCheckRow(std::function<QStringList()> lines, QWidget* parent = nullptr);

    QStringList lines() const { return lines_(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::function<QStringList()> lines_;
};

// A thin line in the divider colour.
class BillingDivider : public QWidget {
    Q_OBJECT
public:
    explicit BillingDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A rounded card on the card-background colour, with a border.
class BillingCard : public QWidget {
    Q_OBJECT
public:
    explicit BillingCard(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
