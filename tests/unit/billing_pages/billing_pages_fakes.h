/*
 * Wires the real billing repository to scripted API, network, user and access fakes, and publishes
 * it in a registry that lives as long as the fixture. Repository and logger resolve to the very
 * objects the fixture holds, while each controller request builds a new object on them. A test
 * scripts `api`, drives a controller or `repo`, then reads the request bodies that `api` recorded.
 * A derived fixture that overrides SetUp has to call this one first, because the network state and
 * default answers are set here.
 */
#pragma once

#include "unit/fax_billing/fakes.h"

#include "data/repositories_impl/billing_repository_impl.h"
#include "di/injector.h"
#include "support/registry_scope.h"
#include "support/wait.h"
#include "ui/billing/billing_bloc.h"
#include "ui/billing/new_payment/payment_bloc.h"
#include "ui/billing/new_payment_method/new_payment_method_bloc.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

// The billing screens over the real repository on a scripted billing
// client: a registry with the repository, a logger that keeps every line
// and the three billing controllers.
class BillingPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        network->set(NetworkStatus::wifi);
        api->action.fallback = true;
        api->paid.fallback = true;
        Injector& i = registry.injector();
        // Local copies let the lambdas own shared pointers instead of capturing the fixture
        // through `this`.
        auto log = logger;
        auto billing = repo;
        i.registerSingleton<Logger>([log](Injector&) { return log; });
        i.registerSingleton<BillingRepository>([billing](Injector&) { return billing; });
        i.registerFactory<BillingBloC>([log, billing](Injector&) { return std::make_shared<BillingBloC>(billing, log); });
        i.registerFactory<PaymentBloC>([log, billing](Injector&) { return std::make_shared<PaymentBloC>(log, billing); });
        i.registerFactory<NewPaymentMethodBloC>(
            [billing](Injector&) { return std::make_shared<NewPaymentMethodBloC>(billing); });
    }

    // Dates are fixed, so results don't depend on the day of the run. invoice("inv-7") is numbered
    // "N-inv-7", totals 1.0 and is open.
    static InvoiceModel invoice(const QString& id, double total = 1.0, InvoiceStatus status = InvoiceStatus::OPEN)
    {
        InvoiceModel i;
        i.id = id;
        i.number = QStringLiteral("N-") + id;
        i.total = total;
        i.status = status;
        i.date_created = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
        i.date_due = QDateTime(QDate(2026, 3, 16), QTime(9, 0));
        return i;
    }
    // payment("12") is numbered "712" and carries the paid invoice "paid-12" with a total of 10.
    static PaymentMadeModel payment(const QString& id)
    {
        PaymentMadeModel p;
        p.id = id;
        p.number = QStringLiteral("7%1").arg(id);
        p.invoice = invoice(QStringLiteral("paid-") + id, 10, InvoiceStatus::PAID);
        return p;
    }
    static PaymentMethodModel method(const QString& id, const QString& description, bool recurrent = false)
    {
        PaymentMethodModel m;
        m.id = id;
        m.first_name = QStringLiteral("Dana");
        m.last_name = QStringLiteral("Demo");
        m.last_digits = QStringLiteral("4242");
        m.enable = true;
        // Derived from the id, so a sent token shows which method was used: "pm-visa" gives
        // "tok_pm-visa".
        m.token = QStringLiteral("tok_") + id;
        m.isRecurrent = recurrent;
        m.setPaymentMethodType(description);
        m.setPaymentMethodCreditCardType(description);
        return m;
    }
    // Works for any element type with an `id`; list order and duplicates are kept.
    template <class T>
    static QStringList idsOf(const QList<T>& list)
    {
        QStringList out;
        for (const T& item : list) out << item.id;
        return out;
    }
    // The last body the client sent, as JSON.
    QJsonObject lastBody(const QStringList& bodies) const
    {
        // No body, or text that isn't a JSON object, gives an empty object rather than a failure.
        return bodies.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(bodies.last().toUtf8()).object();
    }

    RegistryScope registry;
    std::shared_ptr<FakeBillingApi> api = std::make_shared<FakeBillingApi>();
    std::shared_ptr<FakeNetworkStatus> network = std::make_shared<FakeNetworkStatus>();
    std::shared_ptr<FakeUserDao> userDao = std::make_shared<FakeUserDao>();
    std::shared_ptr<FakeAccessManager> access = std::make_shared<FakeAccessManager>(FakeAccessManager::Flags{
        .call = false, .texting = false, .callBlock = false, .voicemail = false, .admin = true});
    std::shared_ptr<CapturingLogger> logger = std::make_shared<CapturingLogger>();
    // Has to stay below the fakes: members are initialised in declaration order and this
    // initialiser reads them.
    std::shared_ptr<BillingRepositoryImpl> repo = std::make_shared<BillingRepositoryImpl>(
        api, logger, network, userDao, [a = access] { return std::static_pointer_cast<AccessManager>(a); });
};
