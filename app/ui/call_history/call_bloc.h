#pragma once

#include "domain/models/call.h"
#include "ui/base/list_view/paged_list_bloc.h"
#include "ui/call_history/call_item.h"
#include "ui/call_start/call_starter.h"

#include <functional>
#include <memory>

class AccessManager;
class CallRepository;
class ConfigsRepository;
class DevicePermissionManager;
class DisaCallManager;

// The controller of the calls page and its recents tab: the paged,
// searchable call list (PagedListBloC), blocking and unblocking numbers, the
// selected tab and the call start of the page (CallStarter).
class CallBloC : public PagedListBloC<Call, CallItem> {
public:
    CallBloC(std::shared_ptr<CallRepository> callRepository, std::shared_ptr<Logger> logger,
             std::shared_ptr<DisaCallManager> disaCallManager, std::shared_ptr<AccessManager> accessManager,
             std::shared_ptr<ConfigsRepository> configsRepository,
             std::shared_ptr<DevicePermissionManager> permissionManager, CallStarter::TimerFactory timers = nullptr);

    // The repository's last terms, then a first page.
    void init();
    void getCalls(bool isPagination = false) { getList(isPagination); }
    void refreshCalls(std::function<void()> done = nullptr) { refreshList(std::move(done)); }
    BehaviorSubject<QList<CallItem>>& callsStream() { return itemsStream(); }

    // Blocks the number; `done` gets true when the block was made, then the
    // list reloads.
    void blockNumber(const QString& number, const QString& description, std::function<void(bool)> done);
    void unblockNumber(const QString& callBlockUuid, std::function<void(bool)> done);

    // The other party's number of a row; "" when it has none.
    static QString getPhoneNumber(const CallItem& item);

    void changeTab(int index);
    BehaviorSubject<int>& currentTabStream() { return currentTab_; }

    // Starting a call from a row.
    CallStarter& callStarter() { return starter_; }
    BehaviorSubject<CallStarter::ConnectionRecord>& connectionStream() { return starter_.connectionStream(); }

    AccessManager& access() const { return *access_; }

protected:
    void fetch(const QString& terms, ListAnswer answer, bool isPaginate, bool refresh) override;
    bool hasListAccess() const override;
    CallItem makeItem(const Call& call, int index) const override;
    void disposeOwn() override;

private:
    void afterBlockChange(Result<bool> answer, std::function<void(bool)> done);

    std::shared_ptr<CallRepository> calls_;
    std::shared_ptr<AccessManager> access_;
    BehaviorSubject<int> currentTab_{0};
    CallStarter starter_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};
