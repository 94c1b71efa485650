#include "ui/call_history/call_bloc.h"

#include "access/access_manager.h"

CallBloC::CallBloC(std::shared_ptr<CallRepository> callRepository, std::shared_ptr<Logger> logger,
                   std::shared_ptr<DisaCallManager> disaCallManager, std::shared_ptr<AccessManager> accessManager,
                   std::shared_ptr<ConfigsRepository> configsRepository,
                   std::shared_ptr<DevicePermissionManager> permissionManager, CallStarter::TimerFactory timers)
    : CallHistoryListBloC<Call, CallItem>(CallStartRules::recents(), std::move(callRepository), std::move(logger),
                                          std::move(disaCallManager), std::move(accessManager),
                                          std::move(configsRepository), std::move(permissionManager),
                                          std::move(timers))
{
}

void CallBloC::init()
{
    setTerms(callRepository().lastCallTerms());
    getCalls();
}

void CallBloC::fetch(const QString& terms, ListAnswer answer, bool isPaginate, bool refresh)
{
    callRepository().getCalls(terms, std::move(answer), isPaginate, refresh);
}

bool CallBloC::hasListAccess() const
{
    return access().hasCallAccess();
}

CallItem CallBloC::makeItem(const Call& call, int index) const
{
    return CallItem{call, index, false};
}

QString CallBloC::getPhoneNumber(const CallItem& item)
{
    try {
        return item.call.referencePhoneNumber().value_or(QString());
    } catch (...) {
        return QString();
    }
}

void CallBloC::changeTab(int index)
{
    sinkAdd(currentTab_, index);
}

void CallBloC::disposeOwn()
{
    currentTab_.close();
    CallHistoryListBloC<Call, CallItem>::disposeOwn();
}
