// Every list of the home shell against a service of the test's own that is
// stopped while the lists open and started again: while a list cannot load
// it says so (not its empty state), and it loads by itself once the service
// answers the connectivity checks again (the sample that ends the banner).
#include "service_return_fixture.h"

#include "ui/base/list_view/paged_list_frame.h"
#include "ui/base/list_view/row_list_view.h"
#include "ui/call_history/call_page.h"
#include "ui/call_history/tab_controller.h"
#include "ui/call_history/voice_mail_page.h"
#include "ui/contacts/business_contacts_table_desktop.h"
#include "ui/contacts/call_contacts_page.h"
#include "ui/contacts/contacts_desktop_page.h"
#include "ui/fax/fax_config_tab_body.h"
#include "ui/fax/fax_list_tab.h"
#include "ui/fax/fax_page.h"
#include "ui/home/home_tab.h"
#include "ui/home/service_banner.h"
#include "ui/message/message_page.h"

#include <functional>

namespace {

// One list: how the user reaches it, and what it shows.
struct ListCase {
    const char* name;
    std::function<void(HomePage*)> open;
    std::function<bool(HomePage*)> saysItCannotLoad;
    std::function<bool(HomePage*)> showsItsEmptyState;
    std::function<int(HomePage*)> rows;
};

template <class Page>
Page* slotPage(HomePage* home, HomeTab tab)
{
    return qobject_cast<Page*>(home->pageAt(static_cast<int>(tab)));
}

int rowsOf(const RowListView* list)
{
    return list && list->model() ? list->model()->rowCount() : 0;
}

std::vector<ListCase> lists()
{
    const auto calls = [](HomePage* h) { return slotPage<CallPage>(h, HomeTab::calls); };
    const auto fax = [](HomePage* h) { return slotPage<FaxPage>(h, HomeTab::fax); };
    const auto contacts = [](HomePage* h) {
        auto* page = slotPage<ContactsDesktopPage>(h, HomeTab::contacts);
        return page ? page->body() : nullptr;
    };
    const auto messages = [](HomePage* h) { return slotPage<MessagePage>(h, HomeTab::messages); };
    return {
        {"conversations", [](HomePage* h) { h->onPageSelected(static_cast<int>(HomeTab::messages)); },
         [=](HomePage* h) { return messages(h)->frame()->loadFailureShown(); },
         [=](HomePage* h) { return messages(h)->frame()->emptyStateShown(); },
         [=](HomePage* h) { return rowsOf(messages(h)->list()); }},
        {"recent calls", [](HomePage* h) { h->onPageSelected(static_cast<int>(HomeTab::calls)); },
         [=](HomePage* h) { return calls(h)->recentsFrame()->loadFailureShown(); },
         [=](HomePage* h) { return calls(h)->recentsFrame()->emptyStateShown(); },
         [=](HomePage* h) { return rowsOf(calls(h)->recentsList()); }},
        {"voicemail",
         [=](HomePage* h) {
             h->onPageSelected(static_cast<int>(HomeTab::calls));
             calls(h)->tabController()->animateTo(1);
         },
         [=](HomePage* h) { return calls(h)->voiceMailPage()->frame()->loadFailureShown(); },
         [=](HomePage* h) { return calls(h)->voiceMailPage()->frame()->emptyStateShown(); },
         [=](HomePage* h) { return rowsOf(calls(h)->voiceMailPage()->list()); }},
        {"business contacts", [](HomePage* h) { h->onPageSelected(static_cast<int>(HomeTab::contacts)); },
         [=](HomePage* h) { return contacts(h)->businessFailureShown(); },
         [](HomePage*) { return false; },  // the table has no empty state
         [=](HomePage* h) { return rowsOf(contacts(h)->businessTable()->list()); }},
        {"received faxes", [](HomePage* h) { h->onPageSelected(static_cast<int>(HomeTab::fax)); },
         [=](HomePage* h) { return fax(h)->receivedTab()->frame()->loadFailureShown(); },
         [=](HomePage* h) { return fax(h)->receivedTab()->frame()->emptyStateShown(); },
         [=](HomePage* h) { return rowsOf(fax(h)->receivedTab()->list()); }},
        {"sent faxes",
         [=](HomePage* h) {
             h->onPageSelected(static_cast<int>(HomeTab::fax));
             fax(h)->tabController()->animateTo(FaxPage::kSentTab);
         },
         [=](HomePage* h) { return fax(h)->sentTab()->frame()->loadFailureShown(); },
         [=](HomePage* h) { return fax(h)->sentTab()->frame()->emptyStateShown(); },
         [=](HomePage* h) { return rowsOf(fax(h)->sentTab()->list()); }},
        {"fax lines",
         [=](HomePage* h) {
             h->onPageSelected(static_cast<int>(HomeTab::fax));
             fax(h)->tabController()->animateTo(FaxPage::kConfigTab);
         },
         [=](HomePage* h) { return fax(h)->configTab()->loadFailureShown(); },
         [=](HomePage* h) { return fax(h)->configTab()->emptyStateShown(); },
         [=](HomePage* h) { return fax(h)->configTab()->rowCount(); }},
    };
}

TEST_F(ServiceReturnTest, ListsThatCannotLoadSayItAndLoadByThemselvesOnceTheServiceAnswers)
{
    // Signed in; the service then goes away, keeping its sessions.
    ASSERT_TRUE(startService(true));
    ASSERT_TRUE(signIn());
    ASSERT_TRUE(sample());
    service->stop();
    openHome();

    const std::vector<ListCase> cases = lists();
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.open(home);
        ASSERT_TRUE(waitUntil([&] { return c.saysItCannotLoad(home); }, kNetworkMs))
            << "it does not say that it cannot load";
        EXPECT_FALSE(c.showsItsEmptyState(home)) << "a list that could not load is not an empty list";
        EXPECT_EQ(c.rows(home), 0);
    }

    // The service answers again: one answered sample, and every list loads.
    // (The lists failed before any unanswered sample: the service went away
    // between two measurements.)
    ASSERT_TRUE(restartService());
    ASSERT_TRUE(sample());
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.open(home);
        EXPECT_TRUE(waitUntil([&] { return c.rows(home) > 0 && !c.saysItCannotLoad(home); }, kNetworkMs))
            << "rows " << c.rows(home) << ", still says it cannot load: " << c.saysItCannotLoad(home);
    }
    EXPECT_TRUE(home->serviceBanner()->isHidden());
}

}  // namespace
