// The administrator's billing page against a service of the test's own that
// stops before the page opens and starts again: the page shows no figure it
// could not get (neither a zero balance nor empty lists), and loads by
// itself once the service answers the connectivity checks again.
#include "service_return_fixture.h"

#include "domain/repository/billing_repository.h"
#include "data/network/network_status_handler.h"
#include "support/current_strings.h"
#include "ui/base/list_view/list_load_failure_state.h"
#include "ui/base/list_view/paged_list_frame.h"
#include "ui/billing/billing_page.h"
#include "ui/billing/billing_tabs/invoice_tap.h"
#include "ui/billing/billing_tabs/payments_made_tab.h"
#include "ui/billing/billing_tabs/payments_methods_tab.h"
#include "ui/billing/billing_view_parts.h"
#include "ui/call_history/tab_controller.h"

#include <functional>

namespace {

struct Tab {
    const char* name;
    std::function<PagedListFrame*(BillingPage*)> frame;
    std::function<qsizetype(BillingPage*)> rows;
};

std::vector<Tab> tabs()
{
    return {
        {"invoices", [](BillingPage* p) { return p->invoiceTab()->frame(); },
         [](BillingPage* p) { return p->invoiceTab()->rows().rows().size(); }},
        {"payments", [](BillingPage* p) { return p->paymentsTab()->frame(); },
         [](BillingPage* p) { return p->paymentsTab()->rows().rows().size(); }},
        {"methods", [](BillingPage* p) { return p->methodsTab()->frame(); },
         [](BillingPage* p) { return p->methodsTab()->rows().rows().size(); }},
    };
}

TEST_F(ServiceReturnTest, TheBillingPageShowsNoFigureItCouldNotGetAndLoadsOnceTheServiceAnswers)
{
    ASSERT_TRUE(startService(true));
    ASSERT_TRUE(signIn(kSecureEmail, kSecurePassword, kSecureCode));
    ASSERT_TRUE(sample());
    // The settings row's balance, while the service answers (once the
    // connection's state is known, as at start-up).
    bool connectivity = false;
    app.injector().getDependency<NetworkStatusHandler>()->initConnectivity([&] { connectivity = true; });
    ASSERT_TRUE(waitUntil([&] { return connectivity; }, kNetworkMs));
    const std::shared_ptr<BillingRepository> billing = app.injector().getDependency<BillingRepository>();
    std::optional<double> balance;
    billing->getBalanceDueFromApi([&](double b) { balance = b; });
    ASSERT_TRUE(waitUntil([&] { return balance.has_value(); }, kNetworkMs));
    ASSERT_GT(*balance, 0.0);
    const QString figure = QStringLiteral("$ ") + BillingViewParts::twoDecimals(*balance);
    service->stop();
    navigator.resize(1000, 760);
    navigator.show();

    struct Case {
        const char* what;
        bool forgetsTheBalance;
        QString balance;
    };
    const std::vector<Case> cases{
        {"the balance the settings row got", false, figure},
        {"no balance got", true, s().balanceCannotLoad()},
    };
    // Each case's page opens over the one before.
    BillingPage* page = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.forgetsTheBalance) billing->cleanCache();
        page = new BillingPage();
        navigator.push(page);
        for (const Tab& tab : tabs()) {
            SCOPED_TRACE(tab.name);
            PagedListFrame* frame = tab.frame(page);
            ASSERT_TRUE(waitUntil([&] { return frame->loadFailureShown(); }, kNetworkMs))
                << "a list that could not load does not say so";
            EXPECT_EQ(frame->loadFailureState()->titleText(), s().listCannotLoad());
            EXPECT_FALSE(frame->emptyStateShown());
            EXPECT_EQ(tab.rows(page), 0);
        }
        EXPECT_NE(page->balanceText(), QStringLiteral("$ 0.00"));
        EXPECT_EQ(page->balanceText(), c.balance);
    }

    // The service answers again: one answered sample, and the page loads.
    ASSERT_TRUE(restartService());
    ASSERT_TRUE(sample());
    for (const Tab& tab : tabs()) {
        SCOPED_TRACE(tab.name);
        EXPECT_TRUE(waitUntil([&] { return tab.rows(page) > 0 && !tab.frame(page)->loadFailureShown(); }, kNetworkMs))
            << "rows " << tab.rows(page);
    }
    EXPECT_EQ(page->balanceText(), figure);
}

}  // namespace
