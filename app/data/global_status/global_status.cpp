/*
 * Publishes application-wide changes into the subjects listeners subscribe to, and hands out two
 * flags that reading clears.
 */
#include "data/global_status/global_status.h"

#include <algorithm>
#include <utility>

void GlobalStatus::setUnreadMessageCount(int count)
{
    // A negative count is published as 0: -3 gives 0, 5 stays 5.
    unread_.add(std::max(count, 0));
}

void GlobalStatus::invokeLogoutRequest()
{
    logoutRequest_.add(true);
}

void GlobalStatus::notifyDomainChanged()
{
    domainChanged_.add(Unit{});
}

void GlobalStatus::notifyDndChanged(bool value)
{
    dndChanged_.add(value);
}

bool GlobalStatus::takeNewMessageQuickAction()
{
    return std::exchange(newMessageQuickAction_, false);
}

bool GlobalStatus::takeNewFaxQuickAction()
{
    return std::exchange(newFaxQuickAction_, false);
}
