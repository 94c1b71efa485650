#include "ui/call_history/voice_mail_bloc.h"

#include "access/access_manager.h"

VoiceMailBloC::VoiceMailBloC(std::shared_ptr<CallRepository> callRepository, std::shared_ptr<Logger> logger,
                             std::shared_ptr<DisaCallManager> disaCallManager, std::shared_ptr<AccessManager> accessManager,
                             std::shared_ptr<ConfigsRepository> configsRepository,
                             std::shared_ptr<DevicePermissionManager> permissionManager, CallStarter::TimerFactory timers)
    : CallHistoryListBloC<VoiceMailModel, VoiceMailItem>(
          CallStartRules::voicemail(), std::move(callRepository), std::move(logger), std::move(disaCallManager),
          std::move(accessManager), std::move(configsRepository), std::move(permissionManager), std::move(timers))
{
}

void VoiceMailBloC::init()
{
    setTerms(callRepository().lastVoiceMailTerms());
    getVoiceMails();
}

void VoiceMailBloC::fetch(const QString& terms, ListAnswer answer, bool isPaginate, bool refresh)
{
    callRepository().getVoiceMails(terms, std::move(answer), isPaginate, refresh);
}

bool VoiceMailBloC::hasListAccess() const
{
    return access().hasVoicemailAccess();
}

VoiceMailItem VoiceMailBloC::makeItem(const VoiceMailModel& voiceMail, int index) const
{
    return VoiceMailItem{voiceMail, index, false};
}
