#pragma once

#include "domain/models/call.h"
#include "ui/call_history/call_history_list_bloc.h"
#include "ui/call_history/call_item.h"

#include <functional>
#include <memory>

// The controller of the calls page and its recents tab: the paged,
// searchable call list, blocking and unblocking numbers and the call start
// of the page (CallHistoryListBloC), and the selected tab.
class CallBloC : public CallHistoryListBloC<Call, CallItem> {
public:
    CallBloC(std::shared_ptr<CallRepository> callRepository, std::shared_ptr<Logger> logger,
             std::shared_ptr<DisaCallManager> disaCallManager, std::shared_ptr<AccessManager> accessManager,
             std::shared_ptr<ConfigsRepository> configsRepository,
             std::shared_ptr<DevicePermissionManager> permissionManager, CallStarter::TimerFactory timers = nullptr);

    // The repository's last terms, then a first page.
    void init();
    void getCalls(bool isPagination = false) { getList(isPagination); }

    // The other party's number of a row; "" when it has none.
    static QString getPhoneNumber(const CallItem& item);

    void changeTab(int index);
    BehaviorSubject<int>& currentTabStream() { return currentTab_; }

protected:
    void fetch(const QString& terms, ListAnswer answer, bool isPaginate, bool refresh) override;
    bool hasListAccess() const override;
    CallItem makeItem(const Call& call, int index) const override;
    void disposeOwn() override;

private:
    BehaviorSubject<int> currentTab_{0};
};
