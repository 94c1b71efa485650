#pragma once

#include "ui/base/bloc/base_bloc.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/base/bloc/loading_bloc.h"
#include "ui/call_start/call_starter.h"
#include "ui/contacts/history_ui_model.h"
#include "utils/rx/behavior_subject.h"

#include <QList>
#include <QString>

#include <memory>

class AccessManager;
class CallRepository;
class ConfigsRepository;
class ContactHistoryRepository;
class DevicePermissionManager;
class DisaCallManager;
class Logger;

// The number history page's controller: the history of one number (calls
// and messages, newest first) with one expanded row, and blocking or
// unblocking the number.
class NumberInfoBloC : public BaseBloC, public LoadingBloC, public ErrorHandlerBloC {
public:
    NumberInfoBloC(std::shared_ptr<CallRepository> callRepository, std::shared_ptr<Logger> logger,
                   std::shared_ptr<AccessManager> accessManager,
                   std::shared_ptr<ContactHistoryRepository> historyRepository,
                   std::shared_ptr<ConfigsRepository> configsRepository,
                   std::shared_ptr<DisaCallManager> disaCallManager,
                   std::shared_ptr<DevicePermissionManager> permissionManager,
                   CallStarter::TimerFactory timers = nullptr);

    BehaviorSubject<QList<HistoryUIModel>>& historyStream() { return history_; }
    BehaviorSubject<bool>& blockedStream() { return blocked_; }
    BehaviorSubject<bool>& unblockedStream() { return unblocked_; }

    // Recomputes the access flags.
    void checkPermissions();
    // Loads the history. Every load, a refresh included, needs the texting
    // role: without it the list is published empty and nothing is asked.
    // A refresh does not raise the loading flag.
    void getHistory(const QString& number, bool isRefresh = false);
    // Expands the row at `index` and collapses the others.
    void selectHistoryItem(int index);
    void blockPhoneNumber(const QString& number, const QString& description);
    void unBlockPhoneNumber(const QString& callBlockUuid);
    bool requestCallPermission();
    // Starting a call on the number (and the connecting card's record).
    CallStarter& callStarter() { return starter_; }
    BehaviorSubject<CallStarter::ConnectionRecord>& connectionStream() { return starter_.connectionStream(); }

    const std::shared_ptr<AccessManager>& accessManager() const { return accessManager_; }

    void dispose() override;

private:
    void unexpected(const QString& where);

    std::shared_ptr<CallRepository> callRepository_;
    std::shared_ptr<Logger> logger_;
    std::shared_ptr<AccessManager> accessManager_;
    std::shared_ptr<ContactHistoryRepository> historyRepository_;
    std::shared_ptr<ConfigsRepository> configsRepository_;
    std::shared_ptr<DevicePermissionManager> permissionManager_;

    BehaviorSubject<QList<HistoryUIModel>> history_;
    BehaviorSubject<bool> blocked_;
    BehaviorSubject<bool> unblocked_;
    CallStarter starter_;
    // The latest load: an older answer that arrives later is dropped.
    quint64 load_ = 0;
    const std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};
