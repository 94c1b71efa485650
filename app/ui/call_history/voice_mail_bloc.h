#pragma once

#include "domain/models/voice_mail_model.h"
#include "ui/base/list_view/paged_list_bloc.h"
#include "ui/call_history/voice_mail_item.h"
#include "ui/call_start/call_starter.h"

#include <functional>
#include <memory>

class AccessManager;
class CallRepository;
class ConfigsRepository;
class DevicePermissionManager;
class DisaCallManager;

// The controller of the voicemail tab: the twin of CallBloC over the
// voicemail list, without a tab of its own.
class VoiceMailBloC : public PagedListBloC<VoiceMailModel, VoiceMailItem> {
public:
    VoiceMailBloC(std::shared_ptr<CallRepository> callRepository, std::shared_ptr<Logger> logger,
                  std::shared_ptr<DisaCallManager> disaCallManager, std::shared_ptr<AccessManager> accessManager,
                  std::shared_ptr<ConfigsRepository> configsRepository,
                  std::shared_ptr<DevicePermissionManager> permissionManager,
                  CallStarter::TimerFactory timers = nullptr);

    void init();
    void getVoiceMails(bool isPagination = false) { getList(isPagination); }
    void refreshCalls(std::function<void()> done = nullptr) { refreshList(std::move(done)); }
    BehaviorSubject<QList<VoiceMailItem>>& callsStream() { return itemsStream(); }

    void blockNumber(const QString& number, const QString& description, std::function<void(bool)> done);
    void unblockNumber(const QString& callBlockUuid, std::function<void(bool)> done);

    // The caller's number; "" when absent.
    static QString getPhoneNumber(const VoiceMailItem& item) { return item.voiceMail.callerIdNumber.value_or(QString()); }

    CallStarter& callStarter() { return starter_; }
    BehaviorSubject<CallStarter::ConnectionRecord>& connectionStream() { return starter_.connectionStream(); }
    AccessManager& access() const { return *access_; }

protected:
    void fetch(const QString& terms, ListAnswer answer, bool isPaginate, bool refresh) override;
    bool hasListAccess() const override;
    VoiceMailItem makeItem(const VoiceMailModel& voiceMail, int index) const override;
    bool reportsConversionFailure() const override { return false; }
    void disposeOwn() override;

private:
    void afterBlockChange(Result<bool> answer, std::function<void(bool)> done);

    std::shared_ptr<CallRepository> calls_;
    std::shared_ptr<AccessManager> access_;
    CallStarter starter_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};
