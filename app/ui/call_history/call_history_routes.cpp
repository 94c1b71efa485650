#include "ui/call_history/call_history_routes.h"

#include "ui/common/navigation/navigation_utils.h"
#include "ui/contacts/new_quorvix_contact_page.h"
#include "ui/contacts/number_info_page.h"
#include "ui/contacts/update_quorvix_contact_page.h"
#include "ui/message/conversation/conversation_page.h"


QWidget* CallHistoryRoutes::numberHistory(const NumberHistory& history)
{
    NumberInfoPage::Arguments args;
    args.phoneNumber = history.number;
    if (history.contact) args.contact = BaseContact(*history.contact);
    args.isBlocked = history.blocked;
    args.callBlockUuid = history.callBlockUuid;
    args.showMoreActions = history.showMoreActions;
    args.embedded = history.embedded;
    return new NumberInfoPage(std::move(args));
}

QWidget* CallHistoryRoutes::conversation(const Conversation& conversation)
{
    return new ConversationPage(
        ConversationPage::Arguments::startingWith(conversation.number, conversation.name, conversation.contactUuid));
}

void CallHistoryRoutes::openConversation(QWidget* screen, const Conversation& conversation)
{
    NavigationUtils::push(screen, CallHistoryRoutes::conversation(conversation));
}

QWidget* CallHistoryRoutes::newContact(const QString& number)
{
    return new NewQuorvixContactPage(number);
}

QWidget* CallHistoryRoutes::updateContact(const QuorvixContact& contact)
{
    return new UpdateQuorvixContactPage(contact);
}
