#pragma once

#include "domain/models/voice_mail_model.h"
#include "ui/call_history/call_history_list_bloc.h"
#include "ui/call_history/voice_mail_item.h"

#include <functional>
#include <memory>

// The controller of the voicemail tab: the twin of CallBloC over the
// voicemail list (CallHistoryListBloC), without a tab of its own.
class VoiceMailBloC : public CallHistoryListBloC<VoiceMailModel, VoiceMailItem> {
public:
    VoiceMailBloC(std::shared_ptr<CallRepository> callRepository, std::shared_ptr<Logger> logger,
                  std::shared_ptr<DisaCallManager> disaCallManager, std::shared_ptr<AccessManager> accessManager,
                  std::shared_ptr<ConfigsRepository> configsRepository,
                  std::shared_ptr<DevicePermissionManager> permissionManager,
                  CallStarter::TimerFactory timers = nullptr);

    void init();
    void getVoiceMails(bool isPagination = false) { getList(isPagination); }

    // The caller's number; "" when absent.
    static QString getPhoneNumber(const VoiceMailItem& item) { return item.voiceMail.callerIdNumber.value_or(QString()); }

protected:
    void fetch(const QString& terms, ListAnswer answer, bool isPaginate, bool refresh) override;
    bool hasListAccess() const override;
    VoiceMailItem makeItem(const VoiceMailModel& voiceMail, int index) const override;
    bool reportsConversionFailure() const override { return false; }
};
