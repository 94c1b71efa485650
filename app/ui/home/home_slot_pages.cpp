#include "ui/home/home_slot_pages.h"

#include "ui/call_history/call_page.h"
#include "ui/contacts/contacts_desktop_page.h"
#include "ui/fax/fax_page.h"
#include "ui/home/home_placeholder_page.h"
#include "ui/call/softphone/softphone_panel.h"
#include "ui/home/home_tab.h"
#include "ui/message/conversation/conversation_page.h"
#include "ui/message/message_page.h"
#include "ui/settings/settings_page.h"

QWidget* HomeSlotPages::build(int slot)
{
    if (slot == static_cast<int>(HomeTab::calls)) return new CallPage();
    if (slot == static_cast<int>(HomeTab::contacts)) return new ContactsDesktopPage();
    if (slot == static_cast<int>(HomeTab::messages)) return new MessagePage();
    if (slot == static_cast<int>(HomeTab::settings)) return new SettingsPage();
    if (slot == static_cast<int>(HomeTab::fax)) return new FaxPage();
    return new HomePlaceholderPage(slot);
}

QWidget* HomeSlotPages::softphonePanel()
{
    return new SoftphonePanel();
}

QWidget* HomeSlotPages::conversationPage(const OpenedConversation& conversation)
{
    return new ConversationPage(ConversationPage::Arguments::ofNotification(
        conversation.name, conversation.externalPhoneNumber, conversation.conversationUuid, conversation.thread));
}
