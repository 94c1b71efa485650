// "Send message" on the contact screens opens the conversation screen.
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
#include "ui/message/conversation/conversation_page.h"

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
// Contacts page: the conversation screen opens as a sheet over the screen,
// started from the number with the contact's name and id; closing it leaves
// that screen as it was.
TEST(ContactScreensSendMessage, TheConversationOpensOverTheScreen)
{
    struct Case {
        const char* name;
        // Opens the screen from the Contacts page (a sheet, or none) and
        // presses its Send message.
        std::function<void(ContactsDesktopPage*)> press;
        int sheetsBelow;
        QString number;
    };
    const QuorvixContact contact = threePhoneContact();
    const Case cases[] = {
        {"contact detail page",
         [&](ContactsDesktopPage* contacts) {
             auto* detail = new ContactDetailPage(BaseContact(contact));
             NavigationUtils::push(contacts, detail);
             ASSERT_TRUE(detail->messageButtons().value(1));
             ASSERT_TRUE(detail->messageButtons()[1]->isEnabled());
             detail->messageButtons()[1]->click();
         },
         1, contact.phones.at(1).phoneNumber},
        {"number history page",
         [&](ContactsDesktopPage* contacts) {
             NumberInfoPage::Arguments args;
             args.phoneNumber = contact.phones.first().phoneNumber;
             args.contact = BaseContact(contact);
             auto* history = new NumberInfoPage(args);
             NavigationUtils::push(contacts, history);
             ASSERT_TRUE(history->actions().contains(NumberInfoPage::Action::message));
             history->runAction(NumberInfoPage::Action::message);
         },
         1, contact.phones.first().phoneNumber},
        {"business contact row",
         [&](ContactsDesktopPage* contacts) { contacts->body()->openConversation(contact, contact.phones.first().phoneNumber); },
         0, contact.phones.first().phoneNumber},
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

        c.press(contacts);
        if (HasFatalFailure()) return;

        auto* conversation = dynamic_cast<ConversationPage*>(nav.top());
        ASSERT_NE(conversation, nullptr);
        EXPECT_EQ(nav.depth(), 2 + c.sheetsBelow);
        EXPECT_TRUE(conversation->arguments().startNew);
        EXPECT_EQ(conversation->arguments().phoneNumber, c.number);
        EXPECT_EQ(conversation->arguments().name, BaseContact(contact).displayName());
        EXPECT_EQ(conversation->arguments().id, contact.contactUuid);
        EXPECT_TRUE(conversation->arguments().conversationUuid.isEmpty());
        EXPECT_EQ(home->currentIndex(), kContacts);

        conversation->closeScreen();
        EXPECT_EQ(nav.depth(), 1 + c.sheetsBelow);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
