#include "ui/call_history/call_history_routes.h"

#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/contacts/new_quorvix_contact_page.h"
#include "ui/contacts/number_info_page.h"
#include "ui/contacts/update_quorvix_contact_page.h"
#include "ui/home/home_page.h"
#include "ui/home/home_tab.h"

#include <QPointer>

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

QWidget* CallHistoryRoutes::conversation(const Conversation&)
{
    return nullptr;
}

void CallHistoryRoutes::openConversation(QWidget* screen, const Conversation& conversation,
                                         const QVariant& screenResult)
{
    if (QWidget* page = CallHistoryRoutes::conversation(conversation)) {
        NavigationUtils::push(screen, page);
        return;
    }
    // The home shell is the full-window page on screen under the sheets.
    AppNavigator* nav = AppNavigator::of(screen);
    if (!nav) return;
    QPointer<HomePage> home;
    for (HomePage* candidate : nav->findChildren<HomePage*>(Qt::FindDirectChildrenOnly))
        if (!candidate->isHidden()) home = candidate;
    if (!home) return;
    while (home && nav->top() != home && nav->topKind() != AppNavigator::RouteKind::Page) {
        QWidget* top = nav->top();
        const bool own = top && (top == screen || top->isAncestorOf(screen));
        nav->pop(own ? screenResult : QVariant());
    }
    if (home) home->onPageSelected(static_cast<int>(HomeTab::messages));
}

QWidget* CallHistoryRoutes::newContact(const QString& number)
{
    return new NewQuorvixContactPage(number);
}

QWidget* CallHistoryRoutes::updateContact(const QuorvixContact& contact)
{
    return new UpdateQuorvixContactPage(contact);
}
