#include "ui/home/home_slot_pages.h"

#include "ui/call_history/call_page.h"
#include "ui/home/home_placeholder_page.h"
#include "ui/home/home_tab.h"
#include "ui/home/softphone_placeholder_panel.h"

QWidget* HomeSlotPages::build(int slot)
{
    if (slot == static_cast<int>(HomeTab::calls)) return new CallPage();
    // Conversations, fax, settings and contacts: placeholders until their
    // pages exist.
    return new HomePlaceholderPage(slot);
}

QWidget* HomeSlotPages::softphonePanel()
{
    return new SoftphonePlaceholderPanel();
}

QWidget* HomeSlotPages::conversationPage(const OpenedConversation&)
{
    return nullptr;
}
