/*
 * Checks both directions of the billing data: service JSON read into models, and payment models
 * written out as request bodies. The reading tests pass short JSON texts through parse into
 * BillingConverter, then compare fields or expect a TypeError. The request tests fill an
 * InvoicePaymentModel, by a setup method or by hand, and compare the resulting text character by
 * character. A last test covers wiping the payment data from such a model.
 */
#include "data/converters/billing_converter.h"
#include "domain/exceptions/type_error.h"
#include "domain/models/invoice_payment_model.h"

#include <QJsonDocument>

#include <map>

#include <gtest/gtest.h>

namespace {

// Malformed text gives a null document, whose object() is empty. A typo in a literal therefore
// looks like an object without members, which matters in tests that expect a throw.
QJsonObject parse(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

const QByteArray kInvoice = R"({"id": "inv-1", "number": "INV-1", "date_created": "2024-03-01T14:00:00+00:00",
                               "date_due": "2024-03-16T14:00:00+00:00", "total": "12.5", "status": {"id": 2}})";

TEST(BillingForms, InvoiceStatusFromTheId)
{
    // Ids 2 and 3 both mean open, and the unknown id 99 falls back to open as well instead of
    // failing.
    const std::pair<int, InvoiceStatus> cases[] = {{2, InvoiceStatus::OPEN}, {3, InvoiceStatus::OPEN},
                                                   {4, InvoiceStatus::PAID}, {5, InvoiceStatus::CANCELED},
                                                   {99, InvoiceStatus::OPEN}};
    for (const auto& [id, status] : cases) {
        const QByteArray json = QStringLiteral(R"({"id": "i", "number": "n", "total": "1", "status": {"id": %1}})")
                                    .arg(id)
                                    .toUtf8();
        EXPECT_EQ(BillingConverter::invoiceModelFromJson(parse(json)).status, status) << id;
    }
    EXPECT_EQ(toString(InvoiceStatus::PAID), QStringLiteral("InvoiceStatus.PAID"));
}

TEST(BillingForms, InvoiceDatesAndTotals)
{
    const InvoiceModel invoice = BillingConverter::invoiceModelFromJson(parse(kInvoice));
    EXPECT_EQ(invoice.total, 12.5);
    // Comparing in UTC keeps the result independent of the machine's time zone; the next check
    // shows that the model itself holds local time.
    EXPECT_EQ(invoice.date_due.toUTC(), QDateTime(QDate(2024, 3, 16), QTime(14, 0), Qt::UTC));
    EXPECT_EQ(invoice.date_due.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(invoice.date_paid, std::nullopt);

    // Without date_due the converter takes the current time. That has no fixed value, so it is
    // enclosed between a reading before the call and one after it.
    const QDateTime before = QDateTime::currentDateTime();
    const InvoiceModel undated = BillingConverter::invoiceModelFromJson(
        parse(R"({"id": "i", "number": "n", "total": "n/a", "status": {"id": 4}, "date_paid": "2024-01-02T00:00:00Z"})"));
    EXPECT_GE(undated.date_due, before);
    EXPECT_LE(undated.date_due, QDateTime::currentDateTime());
    // Text that is no number counts as zero, whereas a total of the wrong JSON type throws, as the
    // next test shows.
    EXPECT_EQ(undated.total, 0.0);
    ASSERT_TRUE(undated.date_paid);

    // "inf" and "nan" can be parsed as doubles and "1e999" exceeds their range; all must end as
    // 0.0 so that no non-finite amount reaches a model.
    for (const char* total : {"abc", "", "inf", "nan", "1e999"}) EXPECT_EQ(BillingConverter::amountFromText(QString::fromLatin1(total)), 0.0) << total;
    EXPECT_EQ(BillingConverter::amountFromText(QStringLiteral(" 20 ")), 20.0);
}

TEST(BillingForms, AMissingOrWrongMemberFailsTheInvoice)
{
    // Each row breaks one thing in an otherwise valid invoice. 1e300 is a proper JSON number but
    // fits no int, and "soon" shows that an unreadable due date fails although a missing one is
    // accepted.
    for (const char* json : {R"({"number": "n", "total": "1", "status": {"id": 2}})",
                             R"({"id": "i", "number": 7, "total": "1", "status": {"id": 2}})",
                             R"({"id": "i", "number": "n", "total": 1, "status": {"id": 2}})",
                             R"({"id": "i", "number": "n", "total": "1"})",
                             R"({"id": "i", "number": "n", "total": "1", "status": {"id": "2"}})",
                             R"({"id": "i", "number": "n", "total": "1", "status": {"id": 1e300}})",
                             R"({"id": "i", "number": "n", "total": "1", "status": {"id": 2}, "date_due": "soon"})"}) {
        EXPECT_THROW(BillingConverter::invoiceModelFromJson(parse(json)), TypeError) << json;
    }
}

// The description is the input; the other members are expected results. The JSON always carries
// "4242", so "****" means that the converter masked the digits.
struct MethodCase {
    const char* description;
    PaymentMethodType type;
    std::optional<CreditCardType> brand;
    const char* lastDigits;
};

class PaymentMethodTest : public ::testing::TestWithParam<MethodCase> {};

TEST_P(PaymentMethodTest, KindAndBrandComeFromTheDescriptionOnly)
{
    const MethodCase& c = GetParam();
    // A null token and a null last_name are accepted, the latter arriving as an empty string.
    const QByteArray json = QStringLiteral(R"({"id": "m", "first_name": "Dana", "last_digits": "4242",
        "card_description": "%1", "enable": true, "token": null, "last_name": null})")
                                .arg(QLatin1String(c.description))
                                .toUtf8();
    const PaymentMethodModel m = BillingConverter::paymentMethodModelFromJson(parse(json));
    EXPECT_EQ(m.type, c.type);
    EXPECT_EQ(m.creditCardType, c.brand);
    EXPECT_EQ(m.last_digits, QLatin1String(c.lastDigits));
    EXPECT_EQ(m.last_name, QString());
    EXPECT_FALSE(m.isRecurrent);
}

// Brands match by exact case, so "VISA" has one and "visa" has none, while ach and amex are
// recognised in either case. Amex is a type of its own without a brand, and an unknown text such
// as "Discover" remains a plain credit card.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaymentMethodTest,
    ::testing::Values(MethodCase{"ach", PaymentMethodType::ACH, std::nullopt, "****"},
                      MethodCase{"ACH", PaymentMethodType::ACH, std::nullopt, "****"},
                      MethodCase{"visa", PaymentMethodType::CREDIT_CARD, std::nullopt, "4242"},
                      MethodCase{"VISA", PaymentMethodType::CREDIT_CARD, CreditCardType::VISA, "4242"},
                      MethodCase{"MC", PaymentMethodType::CREDIT_CARD, CreditCardType::MASTERCARD, "4242"},
                      MethodCase{"mc", PaymentMethodType::CREDIT_CARD, std::nullopt, "4242"},
                      MethodCase{"amex", PaymentMethodType::AMERICAN_EXPRESS, std::nullopt, "4242"},
                      MethodCase{"AmEx", PaymentMethodType::AMERICAN_EXPRESS, std::nullopt, "4242"},
                      MethodCase{"Discover", PaymentMethodType::CREDIT_CARD, std::nullopt, "4242"}));

TEST(BillingForms, RecurrentMethodAndRequiredMembers)
{
    const QJsonObject json = parse(R"({"id": "pm-1", "first_name": "D", "last_digits": "1", "card_description": "VISA",
                                      "enable": false, "token": "tok", "last_name": "L"})");
    // The flag is not in the JSON: it is set when the method's id equals the second argument, here
    // "pm-1".
    EXPECT_TRUE(BillingConverter::paymentMethodModelFromJson(json, QStringLiteral("pm-1")).isRecurrent);
    EXPECT_FALSE(BillingConverter::paymentMethodModelFromJson(json, QStringLiteral("pm-2")).isRecurrent);
    EXPECT_EQ(BillingConverter::paymentMethodModelFromJson(json).token, QStringLiteral("tok"));
    // Changing a copy leaves json whole for the next case, so each throw has a single cause.
    QJsonObject noEnable = json;
    noEnable.remove(QStringLiteral("enable"));
    EXPECT_THROW(BillingConverter::paymentMethodModelFromJson(noEnable), TypeError);
    QJsonObject numberToken = json;
    // The token may be text, null or absent, but a number is refused.
    numberToken.insert(QStringLiteral("token"), 5);
    EXPECT_THROW(BillingConverter::paymentMethodModelFromJson(numberToken), TypeError);
}

TEST(BillingForms, PaymentTakesTheNumberInItsTextForm)
{
    const QByteArray json = R"({"id": "t1", "number": 7105, "amount": "49.50", "status": {"id": 2},
        "invoice": {"id": "i", "number": "n", "total": "49.50", "status": {"id": 4}},
        "payment_method": {"id": "m", "first_name": "D", "last_digits": "6789", "card_description": "ach", "enable": true}})";
    // Payments and invoices read status ids by different tables: 2 is a rejected payment but an
    // open invoice, and 4 is a canceled payment but a paid invoice. Unlike an invoice's number, a
    // payment's may be a JSON number, so 7105 becomes "7105".
    const PaymentMadeModel p = BillingConverter::paymentMadeFromJson(parse(json));
    EXPECT_EQ(p.number, QStringLiteral("7105"));
    EXPECT_EQ(p.amount, 49.5);
    EXPECT_EQ(p.status, PaymentMadeStatus::REJECTED);
    EXPECT_EQ(p.invoice.status, InvoiceStatus::PAID);
    EXPECT_EQ(p.payment_method.type, PaymentMethodType::ACH);
    EXPECT_EQ(toString(p.status), QStringLiteral("PaymentMadeStatus.REJECTED"));

    // Id 2 was covered above. The unknown id 9 gives NONE, not a fallback to a real status as with
    // invoices.
    for (int id : {1, 3, 4, 9}) {
        PaymentMadeModel m;
        m.setPaymentMadeStatus(id);
        EXPECT_EQ(m.status, (std::map<int, PaymentMadeStatus>{{1, PaymentMadeStatus::SUCCESSFUL},
                                                               {3, PaymentMadeStatus::PENDING},
                                                               {4, PaymentMadeStatus::CANCELED},
                                                               {9, PaymentMadeStatus::NONE}}
                              .at(id)));
    }
    QJsonObject noInvoice = parse(json);
    noInvoice.remove(QStringLiteral("invoice"));
    EXPECT_THROW(BillingConverter::paymentMadeFromJson(noInvoice), TypeError);
}

// ---- request bodies

TEST(PaymentRequest, BodiesKeepTheServiceKeyOrder)
{
    InvoicePaymentModel card;
    // The two closing flags are persist and useAlways. They differ here, and are reversed in the
    // ACH case, so swapping them would show.
    card.newPaymentUsingNewCreditCard(QStringLiteral("4111111111111111"), QStringLiteral("123"),
                                      QStringLiteral("12/30"), QStringLiteral("Dana"), QStringLiteral("Demo"),
                                      QStringLiteral("33101"), QStringLiteral("inv-1"), true, false);
    EXPECT_EQ(card.type, 1);
    // The body is compared as text because a parsed QJsonObject sorts its keys and would hide a
    // change of order.
    EXPECT_EQ(card.newPaymentUsingNewCreditCardToJson(),
              QStringLiteral(R"({"invoiceId":"inv-1","cardNumber":"4111111111111111","cardCvv":"123",)"
                             R"("cardExpiration":"12/30","cardFirstName":"Dana","cardLastName":"Demo","persist":true,)"
                             R"("useAlways":false,"type":1,"cardZipCode":"33101"})"));

    InvoicePaymentModel ach;
    // Quotes in the company name must come out escaped, and the leading zeros of the route and
    // account numbers survive because both are sent as strings.
    ach.newPaymentUsingNewACH(QStringLiteral("bussines"), QStringLiteral("Dana"), QStringLiteral("Demo"),
                              QStringLiteral("Acme \"West\""), QStringLiteral("011000015"),
                              QStringLiteral("000123456789"), QStringLiteral("inv-2"), false, true);
    EXPECT_EQ(ach.type, 2);
    EXPECT_EQ(ach.newPaymentUsingNewACHToJson(),
              QStringLiteral(R"({"invoiceId":"inv-2","achAccountType":"bussines","achFirstName":"Dana",)"
                             R"("achLastName":"Demo","achCompanyName":"Acme \"West\"","achRouteNumber":"011000015",)"
                             R"("achAccountNumber":"000123456789","persist":false,"useAlways":true,"type":2})"));

    // No setup method is used here, so the type is set by hand and both flags show their default,
    // false.
    InvoicePaymentModel stored;
    stored.token = QStringLiteral("tok_visa");
    stored.invoiceId = QStringLiteral("inv-3");
    stored.type = 3;
    EXPECT_EQ(stored.newPaymentUsingExistMethodToJson(),
              QStringLiteral(R"({"invoiceId":"inv-3","token":"tok_visa","persist":false,"useAlways":false,"type":3})"));
}

TEST(PaymentRequest, AddingACardKeepsItAndNamesNoInvoice)
{
    InvoicePaymentModel card;
    // An id from earlier use must not leak into the request: createNewCreditCard clears it, and
    // the body carries an empty invoiceId.
    card.invoiceId = QStringLiteral("left over");
    card.createNewCreditCard(QStringLiteral("5555555555554444"), QStringLiteral("321"), QStringLiteral("01/31"),
                             QStringLiteral("Dana"), QStringLiteral("Demo"), QStringLiteral("33101"), true);
    // No argument asks for this; the method sets persist itself, and its last argument is
    // useAlways.
    EXPECT_TRUE(card.persist);
    EXPECT_EQ(card.type, 1);
    EXPECT_EQ(card.newCreditCardToJson(),
              QStringLiteral(R"({"cardNumber":"5555555555554444","cardCvv":"321","cardExpiration":"01/31",)"
                             R"("cardFirstName":"Dana","cardLastName":"Demo","useAlways":true,"persist":true,)"
                             R"("invoiceId":"","type":1,"cardZipCode":"33101"})"));
}

TEST(PaymentRequest, WipeEmptiesEveryTextAndLeavesCopiesHeldElsewhere)
{
    InvoicePaymentModel card;
    card.createNewCreditCard(QStringLiteral("4111111111111111"), QStringLiteral("123"), QStringLiteral("12/30"),
                             QStringLiteral("Dana"), QStringLiteral("Demo"), QStringLiteral("33101"), false);
    // The card setup takes no account number, so one is assigned here. QString shares its buffer
    // between copies, so the field and this variable start out on the same characters.
    const QString shared = card.achAccountNumber = QStringLiteral("000123456789");
    card.wipe();
    for (const QString* text : {&card.cardNumber, &card.cardCvv, &card.cardExpiration, &card.cardZipCode,
                                &card.achAccountNumber}) {
        EXPECT_TRUE(text->isEmpty());
    }
    // Overwriting the shared buffer in place would have changed this copy too.
    EXPECT_EQ(shared, QStringLiteral("000123456789"));
}

} // namespace
