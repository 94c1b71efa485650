/*
 * Exercises the invoice payment controller from choosing a method to the request body, and at the
 * end the controller that registers a new card. The fixture first loads two stored methods through
 * the repository, then creates the controller, subscribes to its streams and opens invoice
 * "inv-7". Tests choose a method, call makePayment, wait for a stream or the loading flag, and
 * inspect `api->paymentBodies`. Where timing matters, `api->paid` holds the answer back until it
 * is released.
 */
#include "billing_pages_fakes.h"

#include "support/current_strings.h"
#include "ui/billing/new_payment/payment_review.h"

namespace {

// The persist and useAlways flags are the reverse of those in sampleAccount, so a flag left over
// from another choice shows up in a comparison.
CardFormValues sampleCard()
{
    CardFormValues card;
    card.cardNumber = QStringLiteral("4111111111111111");
    card.cardCvv = QStringLiteral("123");
    card.cardExpiration = QStringLiteral("12/39");
    card.cardFirstName = QStringLiteral("Dana");
    card.cardLastName = QStringLiteral("Demo");
    card.cardZipCode = QStringLiteral("33101");
    card.persist = true;
    card.useAlways = false;
    return card;
}

// The personal form has no company name. First and last name are filled for both kinds, which lets
// the review test show that a business account lists the company instead.
AchFormValues sampleAccount(bool personal)
{
    AchFormValues a;
    a.achAccountType = personal ? QStringLiteral("personal") : QStringLiteral("bussines");
    a.achFirstName = QStringLiteral("Dana");
    a.achLastName = QStringLiteral("Demo");
    a.achCompanyName = personal ? QString() : QStringLiteral("Acme Plumbing");
    a.achRouteNumber = QStringLiteral("011000015");
    a.achAccountNumber = QStringLiteral("000987654321");
    a.isPersonal = personal;
    a.persist = false;
    a.useAlways = true;
    return a;
}

class PaymentBlocTest : public BillingPagesTest {
protected:
    void SetUp() override
    {
        BillingPagesTest::SetUp();
        // The first method is recurrent and the second is not; the expected useAlways values of
        // the stored cases come from this.
        api->methods.fallback = QList<PaymentMethodModel>{method("pm-visa", "VISA", true), method("pm-ach", "ACH")};
        // The list the billing page loaded last.
        bool loaded = false;
        repo->getPaymentsMethod([&](auto) { loaded = true; });
        // The list has to be in the repository before the controller opens the invoice, since the
        // controller makes no request for methods of its own.
        ASSERT_TRUE(waitUntil([&] { return loaded; }));
        bloc = std::make_shared<PaymentBloC>(logger, repo);
        subs.push_back(bloc->paymentDoneStream().listen([this](bool d) { done << d; }));
        subs.push_back(bloc->errorMessageStream().listen([this](const std::optional<QString>& m) {
            // The stream can also carry an empty optional; only real messages are collected, so
            // tests can compare the whole list.
            if (m) errors << *m;
        }));
        bloc->loadPaymentMethodInfo(QStringLiteral("inv-7"));
    }
    void TearDown() override
    {
        // Listeners go first, because some capture locals of a test body that has already ended,
        // and dispose could still publish to them.
        subs.clear();
        bloc->dispose();
    }

    std::shared_ptr<PaymentBloC> bloc;
    std::vector<Subscription> subs;
    QList<bool> done;
    QStringList errors;
};

// What is sent for each way of paying; nothing of an earlier choice stays.
TEST_F(PaymentBlocTest, ThePaymentBodyOfEachKind)
{
    // `choose` reads the `bloc` member when it is called, not when the table is built, so it acts
    // on whichever controller is current. `body` lists every expected key except the idempotency
    // key.
    struct Case {
        const char* what;
        std::function<void()> choose;
        QJsonObject body;
    };
    const std::vector<Case> cases{
        {"stored method",
         [&] { bloc->selectExistPaymentMethod(bloc->model().paymentMethods.first()); },
         {{"invoiceId", "inv-7"}, {"token", "tok_pm-visa"}, {"persist", false}, {"useAlways", true}, {"type", 3}}},
        {"stored bank account, not recurrent",
         [&] { bloc->selectExistPaymentMethod(bloc->model().paymentMethods.last()); },
         {{"invoiceId", "inv-7"}, {"token", "tok_pm-ach"}, {"persist", false}, {"useAlways", false}, {"type", 3}}},
        {"stored, then back, then a new card",
         [&] {
             // The stored choice sets a token and useAlways true. The expected body has no token
             // and useAlways false, so both must be gone once the card is set.
             bloc->selectExistPaymentMethod(bloc->model().paymentMethods.first());
             bloc->useOtherPaymentMethod();
             bloc->setNewCreditCard(sampleCard());
         },
         {{"invoiceId", "inv-7"}, {"cardNumber", "4111111111111111"}, {"cardCvv", "123"},
          {"cardExpiration", "12/39"}, {"cardFirstName", "Dana"}, {"cardLastName", "Demo"}, {"persist", true},
          {"useAlways", false}, {"type", 1}, {"cardZipCode", "33101"}}},
        {"business bank account",
         [&] { bloc->setNewACH(sampleAccount(false)); },
         {{"invoiceId", "inv-7"}, {"achAccountType", "bussines"}, {"achFirstName", "Dana"}, {"achLastName", "Demo"},
          {"achCompanyName", "Acme Plumbing"}, {"achRouteNumber", "011000015"}, {"achAccountNumber", "000987654321"},
          {"persist", false}, {"useAlways", true}, {"type", 2}}},
    };
    // Each payment leaves the invoice pending; the service lists it open again
    // before the next one.
    api->invoices = {invoice(QStringLiteral("inv-7"))};
    // Gathers the idempotency keys of all cases, so a repeat is noticed across controllers too.
    QStringList keys;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool listed = false;
        repo->getInvoices(true, false, [&](auto) { listed = true; });
        ASSERT_TRUE(waitUntil([&] { return listed; }));
        auto page = std::make_shared<PaymentBloC>(logger, repo);
        // Puts the fresh controller where the `choose` lambdas look for it and parks the fixture's
        // own in `page`. The swap at the end of the loop restores it for TearDown.
        std::swap(bloc, page);
        bloc->loadPaymentMethodInfo(QStringLiteral("inv-7"));
        c.choose();
        ASSERT_TRUE(bloc->validateSubmitData());
        // Bodies pile up over the cases, so each case is measured against the count before it.
        const qsizetype before = api->paymentBodies.size();
        bloc->makePayment();
        // Loading is also false when a payment is refused at once, so the count check that follows
        // is what proves a request went out.
        ASSERT_TRUE(waitUntil([&] { return !bloc->isLoading(); }));
        ASSERT_EQ(api->paymentBodies.size(), before + 1);
        const QJsonObject sent = lastBody(api->paymentBodies);
        // This loop finds missing or wrong values, as an absent key reads as undefined; the next
        // one finds extra keys. Together they demand an exact match apart from the idempotency
        // key: a stored method sends its 5 listed keys plus that one.
        for (auto it = c.body.begin(); it != c.body.end(); ++it)
            EXPECT_EQ(sent.value(it.key()), it.value()) << it.key().toStdString();
        // Nothing of another kind travels with it; each attempt has its own key.
        for (const QString& key : sent.keys())
            EXPECT_TRUE(c.body.contains(key) || key == QStringLiteral("idempotencyKey")) << key.toStdString();
        const QString key = sent.value(QStringLiteral("idempotencyKey")).toString();
        EXPECT_FALSE(key.isEmpty());
        EXPECT_FALSE(keys.contains(key));
        keys << key;
        bloc->dispose();
        std::swap(bloc, page);
    }
}

// The steps run in order on one controller, each starting from the state the previous one left, so
// reordering rows changes what they test.
TEST_F(PaymentBlocTest, TheSectionFollowsTheChoices)
{
    using S = PaymentSectionStatus;
    struct Step {
        const char* what;
        std::function<void()> act;
        S status;
        bool selected;
        int kind;
    };
    // With nothing selected the payment type is still kNewCard, so the type alone can't tell
    // whether a choice was made; the status has to be checked as well.
    const std::vector<Step> steps{
        {"start", [] {}, S::UNSELECTED, false, InvoicePaymentModel::kNewCard},
        {"a stored method", [&] { bloc->selectExistPaymentMethod(bloc->model().paymentMethods.first()); }, S::STORED,
         true, InvoicePaymentModel::kStoredMethod},
        {"back to the list", [&] { bloc->useOtherPaymentMethod(); }, S::UNSELECTED, false, InvoicePaymentModel::kNewCard},
        {"a new card", [&] { bloc->setNewCreditCard(sampleCard()); }, S::NEW_CARD, false, InvoicePaymentModel::kNewCard},
        {"edited", [&] { bloc->setNewCreditCard(sampleCard()); }, S::NEW_CARD, false, InvoicePaymentModel::kNewCard},
        {"edit cancelled", [&] { bloc->useOtherPaymentMethod(); }, S::UNSELECTED, false, InvoicePaymentModel::kNewCard},
        {"a bank account", [&] { bloc->setNewACH(sampleAccount(true)); }, S::NEW_ACH, false,
         InvoicePaymentModel::kNewBankAccount},
    };
    int published = 0;
    subs.push_back(bloc->paymentSectionStream().listen([&](const PaymentMethodUIModel*) { ++published; }));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int before = published;
        step.act();
        // The first step does nothing and only checks the initial state. Every other step must
        // publish exactly once, even when the same card is set again.
        if (std::string(step.what) != "start") {
            EXPECT_EQ(published, before + 1);
        }
        EXPECT_EQ(bloc->model().status, step.status);
        EXPECT_EQ(bloc->model().selectedMethod.has_value(), step.selected);
        EXPECT_EQ(bloc->model().payment.type, step.kind);
        EXPECT_EQ(bloc->model().payment.invoiceId, QStringLiteral("inv-7"));
        EXPECT_EQ(bloc->model().paymentMethods.size(), 2);
    }
    // Left by the last step, which entered a personal account.
    EXPECT_TRUE(bloc->model().isPersonal);
    // The payment page asks for no methods itself.
    EXPECT_EQ(api->methodCalls, 1);
}

// The message is expected as soon as validateSubmitData returns, without waiting, and no request
// may have gone out.
TEST_F(PaymentBlocTest, NothingChosenIsRefusedWithAMessage)
{
    EXPECT_FALSE(bloc->validateSubmitData());
    EXPECT_EQ(errors, QStringList{s().paymentMethodRequired()});
    EXPECT_TRUE(api->paymentBodies.isEmpty());
}

TEST_F(PaymentBlocTest, OnePaymentAtATimeAndNeverASecondOnceAccepted)
{
    bloc->setNewCreditCard(sampleCard());
    // The request is recorded but its answer waits for release, which keeps the first payment in
    // flight during the second call.
    api->paid.hold = true;
    bloc->makePayment();
    bloc->makePayment();  // a second tap while the first is on its way
    EXPECT_EQ(api->paymentBodies.size(), 1);
    EXPECT_FALSE(bloc->canSubmit());
    api->paid.release();
    ASSERT_TRUE(waitUntil([&] { return !done.isEmpty(); }));
    EXPECT_EQ(done, QList<bool>{true});
    EXPECT_TRUE(bloc->paid());
    // With the hold off, a third payment would be processed normally if the controller let it
    // through, so the unchanged count comes from the controller's own guard.
    api->paid.hold = false;
    // Refused at once: nothing is on its way that could still send it.
    bloc->makePayment();
    EXPECT_EQ(api->paymentBodies.size(), 1);
    EXPECT_FALSE(bloc->isLoading());
    EXPECT_FALSE(bloc->canSubmit());
}

TEST_F(PaymentBlocTest, ARefusedPaymentCanBeCorrectedAndSentAgain)
{
    bloc->setNewCreditCard(sampleCard());
    // Answers the first attempt only; the second falls back to the success set in the base
    // fixture.
    api->paid.push(AppError(s().invalidCardNumber()));
    bloc->makePayment();
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }));
    EXPECT_EQ(errors, QStringList{s().invalidCardNumber()});
    EXPECT_TRUE(bloc->canSubmit());
    EXPECT_FALSE(bloc->isLoading());
    // The card isn't entered again: a refusal must leave the choice in place for another attempt.
    bloc->makePayment();
    ASSERT_TRUE(waitUntil([&] { return !done.isEmpty(); }));
    EXPECT_EQ(api->paymentBodies.size(), 2);
}

// Card 4111111111111111 appears as "**** 1111" and account 000987654321 as "**** 4321". The code
// becomes "***" whatever its digits, while the expiration and route number stay readable.
TEST_F(PaymentBlocTest, TheReviewNeverShowsTheWholeNumberOrTheCode)
{
    bloc->setNewCreditCard(sampleCard());
    const QList<PaymentReview::Line> card = PaymentReview::lines(bloc->model());
    ASSERT_EQ(card.size(), 6);
    EXPECT_EQ(card[2], (PaymentReview::Line{s().cardNumberLabel(), QStringLiteral("**** 1111")}));
    EXPECT_EQ(card[3], (PaymentReview::Line{s().cvvLabel(), QStringLiteral("***")}));
    EXPECT_EQ(card[4].second, QStringLiteral("12/39"));

    // Replaces the card in the same controller, so the 6 card lines must give way to 3 for the
    // business account.
    bloc->setNewACH(sampleAccount(false));
    const QList<PaymentReview::Line> business = PaymentReview::lines(bloc->model());
    ASSERT_EQ(business.size(), 3);
    EXPECT_EQ(business[0], (PaymentReview::Line{s().companyLabel(), QStringLiteral("Acme Plumbing")}));
    EXPECT_EQ(business[1], (PaymentReview::Line{s().accountNumberLabel(), QStringLiteral("**** 4321")}));
    EXPECT_EQ(business[2], (PaymentReview::Line{s().routeNumberLabel(), QStringLiteral("011000015")}));

    bloc->setNewACH(sampleAccount(true));
    const QList<PaymentReview::Line> personal = PaymentReview::lines(bloc->model());
    // One line more than for a business, since first and last name take the place of the company.
    ASSERT_EQ(personal.size(), 4);
    EXPECT_EQ(personal[0].first, s().nameLabel());
    EXPECT_EQ(personal[1].first, s().lastNameLabel());
}

TEST_F(PaymentBlocTest, ClosingThePageWipesThePayment)
{
    bloc->setNewCreditCard(sampleCard());
    bloc->dispose();
    EXPECT_TRUE(bloc->model().payment.cardNumber.isEmpty());
    EXPECT_TRUE(bloc->model().payment.cardCvv.isEmpty());
    EXPECT_TRUE(bloc->model().payment.cardExpiration.isEmpty());
    EXPECT_TRUE(bloc->model().paymentMethods.isEmpty());
    subs.clear();
    // TearDown disposes whatever `bloc` holds, so a new controller takes the place of the one
    // already closed. The subscriptions to the old one are dropped before that.
    bloc = std::make_shared<PaymentBloC>(logger, repo);
}

// Runs on the base fixture, as registering a card needs neither stored methods nor an open
// invoice.
TEST_F(BillingPagesTest, ANewCardIsAlwaysKeptAndCarriesNoInvoice)
{
    NewPaymentMethodBloC bloc(repo);
    std::vector<bool> registered;
    // Declared after the vector its callback writes to, so it is destroyed before that vector.
    Subscription sub = bloc.cardRegisteredStream().listen([&](bool r) { registered.push_back(r); });
    api->paid.hold = true;
    bloc.registerNewCreditCard(QStringLiteral("4111111111111111"), QStringLiteral("123"), QStringLiteral("01/39"),
                               QStringLiteral("Dana"), QStringLiteral("Demo"), QStringLiteral("33101"), false);
    // Sent while the first registration is still held, so it must not produce a second body.
    bloc.registerNewCreditCard(QStringLiteral("4111111111111111"), QStringLiteral("123"), QStringLiteral("01/39"),
                               QStringLiteral("Dana"), QStringLiteral("Demo"), QStringLiteral("33101"), false);
    EXPECT_EQ(api->cardBodies.size(), 1);
    api->paid.release();
    // Waiting for both events keeps the comparison from running on a half-filled list; across the
    // two calls the stream gives false, then true.
    ASSERT_TRUE(waitUntil([&] { return registered.size() == 2; }));
    EXPECT_EQ(registered, (std::vector<bool>{false, true}));
    const QJsonObject body = lastBody(api->cardBodies);
    // True although no argument of the call is true: the controller sets it by itself.
    EXPECT_EQ(body.value("persist"), QJsonValue(true));
    EXPECT_EQ(body.value("invoiceId"), QJsonValue(QString()));
    EXPECT_EQ(body.value("type"), QJsonValue(1));
    EXPECT_EQ(body.value("useAlways"), QJsonValue(false));
    bloc.dispose();
}

}  // namespace
