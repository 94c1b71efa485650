#include "billing_pages_fakes.h"

#include "support/current_strings.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/billing/billing_check_row.h"
#include "ui/billing/billing_view_parts.h"
#include "ui/billing/new_payment/card_fields_form.h"
#include "ui/billing/new_payment/new_ach_page.h"
#include "ui/billing/new_payment/new_credit_card_page.h"
#include "ui/billing/new_payment/payment_fields.h"
#include "ui/billing/new_payment_method/new_payment_method_page.h"
#include "ui/common/navigation/app_navigator.h"

#include <QLineEdit>
#include <QTest>

namespace {

void typeInto(TXTextField* field, const QString& text)
{
    field->lineEdit()->setFocus();
    QTest::keyClicks(field->lineEdit(), text);
}

TEST(PaymentFieldChecks, EachFieldsRule)
{
    struct Case {
        const char* field;
        TXValidator::Validator check;
        QString value;
        std::optional<QString> message;
    };
    const std::vector<Case> cases{
        {"card", PaymentFields::cardNumber(), QString(), s().requiredField()},
        {"card", PaymentFields::cardNumber(), QStringLiteral("411111111111"), s().invalidCardNumber()},  // 12
        {"card", PaymentFields::cardNumber(), QStringLiteral("4111111111111"), std::nullopt},          // 13
        {"card", PaymentFields::cardNumber(), QStringLiteral("4111111111111111"), std::nullopt},
        {"card", PaymentFields::cardNumber(), QStringLiteral("6011000990139424123"), std::nullopt},  // 19
        {"card", PaymentFields::cardNumber(), QStringLiteral("60110009901394241234"), s().invalidCardNumber()},
        {"card", PaymentFields::cardNumber(), QStringLiteral("4111 1111 1111 111"), s().invalidCardNumber()},
        {"expiry", PaymentFields::expiration(), QString(), s().requiredField()},
        {"expiry", PaymentFields::expiration(), QStringLiteral("01/26"), std::nullopt},
        {"expiry", PaymentFields::expiration(), QStringLiteral("12/39"), std::nullopt},
        {"expiry", PaymentFields::expiration(), QStringLiteral("13/26"), s().invalidExpirationDate()},
        {"expiry", PaymentFields::expiration(), QStringLiteral("00/26"), s().invalidExpirationDate()},
        {"expiry", PaymentFields::expiration(), QStringLiteral("1/26"), s().invalidExpirationDate()},
        {"expiry", PaymentFields::expiration(), QStringLiteral("12/2"), s().invalidExpirationDate()},
        {"code", PaymentFields::securityCode(), QString(), s().requiredField()},
        {"code", PaymentFields::securityCode(), QStringLiteral("12"), s().invalidSecurityCode()},
        {"code", PaymentFields::securityCode(), QStringLiteral("123"), std::nullopt},
        {"code", PaymentFields::securityCode(), QStringLiteral("1234"), std::nullopt},
        {"code", PaymentFields::securityCode(), QStringLiteral("12a"), s().invalidSecurityCode()},
        {"routing", PaymentFields::routingNumber(), QStringLiteral("011000015"), std::nullopt},
        {"routing", PaymentFields::routingNumber(), QStringLiteral("01100001"), s().invalidRoutingNumber()},
        {"routing", PaymentFields::routingNumber(), QString(), s().requiredField()},
        {"account", PaymentFields::accountNumber(), QStringLiteral("1234"), std::nullopt},
        {"account", PaymentFields::accountNumber(), QStringLiteral("12345678901234567"), std::nullopt},
        {"account", PaymentFields::accountNumber(), QStringLiteral("123"), s().invalidAccountNumber()},
        {"account", PaymentFields::accountNumber(), QStringLiteral("123456789012345678"), s().invalidAccountNumber()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.check(c.value), c.message) << c.field << " " << c.value.toStdString();
    }
}

TEST(PaymentFieldChecks, AmountsAsTheRowsShowThem)
{
    EXPECT_EQ(BillingViewParts::amountText(100), QStringLiteral("100.0"));
    EXPECT_EQ(BillingViewParts::amountText(49.5), QStringLiteral("49.5"));
    EXPECT_EQ(BillingViewParts::amountText(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
    EXPECT_EQ(BillingViewParts::twoDecimals(0), QStringLiteral("0.00"));
    EXPECT_EQ(BillingViewParts::twoDecimals(1234.5), QStringLiteral("1234.50"));
}

class BillingFormsTest : public BillingPagesTest {
protected:
    void SetUp() override
    {
        BillingPagesTest::SetUp();
        navigator.resize(700, 900);
        navigator.show();
    }
    // Opens `page` as a sheet and keeps what it closes with.
    template <class Page>
    Page* open(Page* page)
    {
        results.clear();
        closed = false;
        navigator.pushSheet(page, [this](const QVariant& r) {
            results << r;
            closed = true;
        });
        settle();
        return page;
    }

    AppNavigator navigator;
    QList<QVariant> results;
    bool closed = false;
};

TEST_F(BillingFormsTest, TheCardFieldsTakeOnlyWhatFits)
{
    auto* page = open(new NewCreditCardPage());
    CardFieldsForm* form = page->form();
    typeInto(form->cardNumberField(), QStringLiteral("60110009901394241234"));
    EXPECT_EQ(form->cardNumber()->text(), QStringLiteral("6011000990139424123"));  // 19 digits
    form->cardNumber()->clear();
    typeInto(form->cardNumberField(), QStringLiteral("4111-1111 a"));
    EXPECT_EQ(form->cardNumber()->text(), QStringLiteral("41111111"));
    typeInto(form->cvvField(), QStringLiteral("12345"));
    EXPECT_EQ(form->cvv()->text(), QStringLiteral("1234"));
    typeInto(form->expirationField(), QStringLiteral("1226"));
    EXPECT_EQ(form->expiration()->text(), QStringLiteral("12/26"));
    typeInto(form->expirationField(), QStringLiteral("7"));
    EXPECT_EQ(form->expiration()->text(), QStringLiteral("12/26"));
    // The security code is obscured.
    EXPECT_EQ(form->cvvField()->lineEdit()->echoMode(), QLineEdit::Password);
}

// Input methods are told which texts are secret: nothing predicted or learnt.
TEST_F(BillingFormsTest, TheSecretFieldsAreMarkedSensitive)
{
    auto* card = open(new NewCreditCardPage());
    auto* method = new NewPaymentMethodPage();
    navigator.pushSheet(method);
    auto* account = new NewACHPage();
    navigator.pushSheet(account);
    const Qt::InputMethodHints secret = Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
    const std::vector<std::pair<const char*, TXTextField*>> secrets{
        {"card number", card->form()->cardNumberField()},
        {"security code", card->form()->cvvField()},
        {"new method's card number", method->findChild<CardFieldsForm*>()->cardNumberField()},
        {"new method's security code", method->findChild<CardFieldsForm*>()->cvvField()},
        {"account number", account->accountField()},
    };
    for (const auto& [what, field] : secrets)
        EXPECT_EQ(field->editor()->inputMethodHints() & secret, secret) << what;
    // A name is no secret: the input method may help with it.
    EXPECT_EQ(card->form()->firstNameField()->editor()->inputMethodHints() & Qt::ImhSensitiveData, Qt::ImhNone);
}

TEST_F(BillingFormsTest, AnEmptyCardFormShowsEveryRequiredField)
{
    auto* page = open(new NewCreditCardPage());
    page->pressNext();
    settle();
    EXPECT_FALSE(closed);
    for (TXTextField* field : page->form()->fields())
        EXPECT_EQ(field->errorText(), s().requiredField()) << field->lineEdit()->objectName().toStdString();
}

TEST_F(BillingFormsTest, TheCardFormHandsBackWhatWasTyped)
{
    auto* page = open(new NewCreditCardPage());
    CardFieldsForm* form = page->form();
    typeInto(form->firstNameField(), QStringLiteral("Dana"));
    typeInto(form->lastNameField(), QStringLiteral("Demo"));
    typeInto(form->cardNumberField(), QStringLiteral("4111111111111111"));
    typeInto(form->cvvField(), QStringLiteral("123"));
    typeInto(form->expirationField(), QStringLiteral("1239"));
    typeInto(form->zipCodeField(), QStringLiteral("33101"));
    page->useAlwaysRow()->click();
    page->pressNext();
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    ASSERT_EQ(results.size(), 1);
    ASSERT_EQ(results[0].userType(), qMetaTypeId<CardFormValues>());
    const CardFormValues v = results[0].value<CardFormValues>();
    EXPECT_EQ(v.cardNumber, QStringLiteral("4111111111111111"));
    EXPECT_EQ(v.cardCvv, QStringLiteral("123"));
    EXPECT_EQ(v.cardExpiration, QStringLiteral("12/39"));
    EXPECT_EQ(v.cardFirstName, QStringLiteral("Dana"));
    EXPECT_EQ(v.cardZipCode, QStringLiteral("33101"));
    EXPECT_FALSE(v.persist);
    EXPECT_TRUE(v.useAlways);
}

TEST_F(BillingFormsTest, CancelOnAPrefilledFormGivesCancel)
{
    InvoicePaymentModel payment;
    payment.newPaymentUsingNewCreditCard(QStringLiteral("4111111111111111"), QStringLiteral("123"),
                                         QStringLiteral("12/39"), QStringLiteral("Dana"), QStringLiteral("Demo"),
                                         QStringLiteral("33101"), QStringLiteral("inv-1"), true, false);
    auto* page = open(new NewCreditCardPage(payment));
    EXPECT_EQ(page->form()->cardNumber()->text(), QStringLiteral("4111111111111111"));
    EXPECT_TRUE(page->persistRow()->isChecked());
    // The caller's payment is left as it was.
    EXPECT_EQ(payment.cardNumber, QStringLiteral("4111111111111111"));
    page->form()->cardNumber()->setText(QStringLiteral("5555"));
    page->pressCancel();
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    EXPECT_EQ(results, QList<QVariant>{QVariant(QStringLiteral("CANCEL"))});

    // Closed otherwise: nothing.
    open(new NewCreditCardPage());
    navigator.pop();
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    EXPECT_FALSE(results[0].isValid());
}

TEST_F(BillingFormsTest, ABusinessAccountSendsTheCompanyAndTheHiddenNames)
{
    auto* page = open(new NewACHPage());
    EXPECT_TRUE(page->isPersonal());
    EXPECT_TRUE(page->personalOption()->isChecked());
    typeInto(page->firstNameField(), QStringLiteral("Dana"));
    typeInto(page->lastNameField(), QStringLiteral("Demo"));
    page->personalOption()->click();  // the chosen option chooses the other
    EXPECT_FALSE(page->isPersonal());
    EXPECT_TRUE(page->businessOption()->isChecked());
    EXPECT_TRUE(page->firstNameField()->isHidden());
    EXPECT_FALSE(page->companyField()->isHidden());

    // Only the fields shown are checked.
    page->pressNext();
    EXPECT_EQ(page->companyField()->errorText(), s().requiredField());
    EXPECT_EQ(page->routingField()->errorText(), s().requiredField());
    EXPECT_FALSE(page->firstNameField()->errorText().has_value());
    EXPECT_FALSE(closed);

    typeInto(page->companyField(), QStringLiteral("Acme"));
    typeInto(page->routingField(), QStringLiteral("01100001x5"));
    EXPECT_EQ(page->routingNumber()->text(), QStringLiteral("011000015"));
    typeInto(page->accountField(), QStringLiteral("000987654321"));
    page->pressNext();
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    ASSERT_EQ(results[0].userType(), qMetaTypeId<AchFormValues>());
    const AchFormValues v = results[0].value<AchFormValues>();
    EXPECT_EQ(v.achAccountType, QStringLiteral("bussines"));
    EXPECT_EQ(v.achCompanyName, QStringLiteral("Acme"));
    EXPECT_EQ(v.achFirstName, QStringLiteral("Dana"));
    EXPECT_EQ(v.achLastName, QStringLiteral("Demo"));
    EXPECT_FALSE(v.isPersonal);
}

TEST_F(BillingFormsTest, APrefilledBusinessAccountStartsOnBusiness)
{
    struct Case {
        QString type;
        bool personal;
    };
    for (const Case& c : std::vector<Case>{{QStringLiteral("bussines"), false},
                                           {QStringLiteral("personal"), true},
                                           {QStringLiteral("Personal"), false},
                                           {QString(), false}}) {
        InvoicePaymentModel payment;
        payment.newPaymentUsingNewACH(c.type, QStringLiteral("Dana"), QStringLiteral("Demo"), QStringLiteral("Acme"),
                                      QStringLiteral("011000015"), QStringLiteral("1234"), QStringLiteral("inv"),
                                      false, true);
        auto* page = open(new NewACHPage(payment));
        EXPECT_EQ(page->isPersonal(), c.personal) << c.type.toStdString();
        EXPECT_EQ(page->companyField()->isHidden(), c.personal);
        EXPECT_TRUE(page->useAlwaysRow()->isChecked());
        navigator.pop();
        settle();
    }
}

TEST_F(BillingFormsTest, TheFieldsAreEmptiedWhenAFormCloses)
{
    auto* page = open(new NewCreditCardPage());
    QPointer<TextEditingController> number = page->form()->cardNumber();
    typeInto(page->form()->cardNumberField(), QStringLiteral("4111111111111111"));
    std::vector<QString> seen;
    QObject::connect(number, &TextEditingController::valueChanged, [&] { seen.push_back(number->text()); });
    navigator.pop();
    ASSERT_TRUE(waitUntil([&] { return number.isNull(); }));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), QString());
}

TEST_F(BillingFormsTest, ANewPaymentMethodIsSavedOnlyWhenEveryFieldPasses)
{
    auto* page = open(new NewPaymentMethodPage());
    page->pressSave();
    settle();
    EXPECT_TRUE(api->cardBodies.isEmpty());
    EXPECT_EQ(page->form()->cardNumberField()->errorText(), s().requiredField());

    CardFieldsForm* form = page->form();
    typeInto(form->firstNameField(), QStringLiteral("Dana"));
    typeInto(form->lastNameField(), QStringLiteral("Demo"));
    typeInto(form->cardNumberField(), QStringLiteral("4111111111111111"));
    typeInto(form->cvvField(), QStringLiteral("123"));
    typeInto(form->expirationField(), QStringLiteral("0139"));
    typeInto(form->zipCodeField(), QStringLiteral("33101"));
    api->paid.push(AppError(s().invalidCardNumber()));
    page->pressSave();
    ASSERT_TRUE(waitUntil([&] { return !page->controller().isLoading() && api->cardBodies.size() == 1; }));
    settle();
    EXPECT_FALSE(closed);  // refused: the form stays as typed
    EXPECT_EQ(form->cardNumber()->text(), QStringLiteral("4111111111111111"));
    page->useAlwaysRow()->click();
    page->pressSave();
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    EXPECT_EQ(results, QList<QVariant>{QVariant(true)});
    const QJsonObject body = lastBody(api->cardBodies);
    EXPECT_EQ(body.value("useAlways"), QJsonValue(true));
    EXPECT_EQ(body.value("persist"), QJsonValue(true));
}

}  // namespace
