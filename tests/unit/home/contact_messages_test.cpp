// "Send message" on the contact screens while the build has no conversation
// screen: the sheets over the home shell close and the shell shows its
// Messages section, as a click on its Conversations entry would.
#include "home_registry.h"
#include "support/wait.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/contacts/call_contacts_page.h"
#include "ui/contacts/contact_detail_page.h"
#include "ui/contacts/contacts_desktop_page.h"
#include "ui/contacts/number_info_page.h"
#include "ui/home/desktop_side_nav.h"
#include "ui/home/home_tab.h"
#include "ui/home/side_nav_item.h"

#include <QPointer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The home registry with the controllers of the contact sheets.
struct ContactSheetsRegistry : HomeRegistry {
    ContactSheetsRegistry()
    {
        Injector& i = scope.injector();
        i.registerFactory<ContactDetailBloC>([this](Injector&) {
            return std::make_shared<ContactDetailBloC>(calls, services.logger,
                                                       std::make_shared<JournalDisaCallManager>(journal),
                                                       services.access, std::make_shared<JournalConfigsRepository>(journal),
                                                       std::make_shared<JournalPermissions>(journal));
        });
        i.registerFactory<NumberInfoBloC>([this](Injector&) {
            return std::make_shared<NumberInfoBloC>(calls, services.logger, services.access,
                                                    std::make_shared<HeldHistoryRepository>(),
                                                    std::make_shared<JournalConfigsRepository>(journal),
                                                    std::make_shared<JournalDisaCallManager>(journal),
                                                    std::make_shared<JournalPermissions>(journal));
        });
    }
};

}  // namespace

// From the detail page, the number history page and a business row of the
// Contacts page: the user lands on Messages with no sheet left over the
// shell; a sheet that closes hands its opener the result it closes with.
TEST(ContactScreensSendMessage, WithoutAConversationScreenTheShellShowsMessages)
{
    struct Case {
        const char* name;
        // Opens the screen from the Contacts page (a sheet, or none) and
        // presses its Send message.
        std::function<void(ContactsDesktopPage*, std::optional<QVariant>& result)> press;
        bool closesASheet;
        QVariant result;
    };
    const QuorvixContact contact = threePhoneContact();
    const Case cases[] = {
        {"contact detail page",
         [&](ContactsDesktopPage* contacts, std::optional<QVariant>& result) {
             auto* detail = new ContactDetailPage(BaseContact(contact));
             NavigationUtils::push(contacts, detail, [&result](const QVariant& r) { result = r; });
             ASSERT_TRUE(detail->messageButtons().value(1));
             ASSERT_TRUE(detail->messageButtons()[1]->isEnabled());
             detail->messageButtons()[1]->click();
         },
         true, QVariant(false)},
        {"number history page",
         [&](ContactsDesktopPage* contacts, std::optional<QVariant>& result) {
             NumberInfoPage::Arguments args;
             args.phoneNumber = contact.phones.first().phoneNumber;
             args.contact = BaseContact(contact);
             auto* history = new NumberInfoPage(args);
             NavigationUtils::push(contacts, history, [&result](const QVariant& r) { result = r; });
             ASSERT_TRUE(history->actions().contains(NumberInfoPage::Action::message));
             history->runAction(NumberInfoPage::Action::message);
         },
         true, QVariant()},
        {"business contact row",
         [&](ContactsDesktopPage* contacts, std::optional<QVariant>&) {
             contacts->body()->openConversation(contact, contact.phones.first().phoneNumber);
         },
         false, QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContactSheetsRegistry registry;
        registry.roles(true, true, false);
        AppNavigator nav;
        nav.resize(1400, 800);
        auto* home = new HomePage();
        nav.push(home);
        nav.show();
        home->onPageSelected(kContacts);
        auto* contacts = qobject_cast<ContactsDesktopPage*>(home->pageAt(kContacts));
        ASSERT_NE(contacts, nullptr);

        std::optional<QVariant> result;
        c.press(contacts, result);
        if (HasFatalFailure()) return;

        EXPECT_EQ(nav.depth(), 1) << "no sheet is left over the shell";
        EXPECT_EQ(nav.top(), home);
        EXPECT_EQ(home->currentIndex(), kMessages);
        EXPECT_NE(home->pageAt(kMessages), nullptr);
        EXPECT_TRUE(home->sideNav()->item(kMessages)->isSelected());
        EXPECT_EQ(result.has_value(), c.closesASheet);
        if (result) {
            EXPECT_EQ(*result, c.result);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
