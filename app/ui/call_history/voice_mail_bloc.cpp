#include "ui/call_history/voice_mail_bloc.h"

#include "access/access_manager.h"
#include "domain/repository/call_repository.h"

VoiceMailBloC::VoiceMailBloC(std::shared_ptr<CallRepository> callRepository, std::shared_ptr<Logger> logger,
                             std::shared_ptr<DisaCallManager> disaCallManager, std::shared_ptr<AccessManager> accessManager,
                             std::shared_ptr<ConfigsRepository> configsRepository,
                             std::shared_ptr<DevicePermissionManager> permissionManager, CallStarter::TimerFactory timers)
    : PagedListBloC<VoiceMailModel, VoiceMailItem>(logger), calls_(callRepository), access_(std::move(accessManager)),
      starter_(CallStartRules::voicemail(), std::move(configsRepository), callRepository, std::move(disaCallManager),
               std::move(permissionManager), logger, *this, std::move(timers))
{
}

void VoiceMailBloC::init()
{
    setTerms(calls_->lastVoiceMailTerms());
    getVoiceMails();
}

void VoiceMailBloC::fetch(const QString& terms, ListAnswer answer, bool isPaginate, bool refresh)
{
    calls_->getVoiceMails(terms, std::move(answer), isPaginate, refresh);
}

bool VoiceMailBloC::hasListAccess() const
{
    return access_->hasVoicemailAccess();
}

VoiceMailItem VoiceMailBloC::makeItem(const VoiceMailModel& voiceMail, int index) const
{
    return VoiceMailItem{voiceMail, index, false};
}

void VoiceMailBloC::afterBlockChange(Result<bool> answer, std::function<void(bool)> done)
{
    if (answer.isSuccess()) {
        refreshCalls();
        if (done) done(answer.value());
        return;
    }
    onError(answer.getError());
    if (done) done(false);
}

void VoiceMailBloC::blockNumber(const QString& number, const QString& description, std::function<void(bool)> done)
{
    std::weak_ptr<char> alive = alive_;
    try {
        calls_->blockNumber(number, description, [this, alive, done](Result<bool> answer) {
            if (alive.lock()) afterBlockChange(std::move(answer), done);
        });
    } catch (...) {
        internalError(AppError::current().describe());
        if (done) done(false);
    }
}

void VoiceMailBloC::unblockNumber(const QString& callBlockUuid, std::function<void(bool)> done)
{
    std::weak_ptr<char> alive = alive_;
    try {
        calls_->unblockNumber(callBlockUuid, [this, alive, done](Result<bool> answer) {
            if (alive.lock()) afterBlockChange(std::move(answer), done);
        });
    } catch (...) {
        internalError(AppError::current().describe());
        if (done) done(false);
    }
}

void VoiceMailBloC::disposeOwn()
{
    alive_.reset();
    starter_.dispose();
}
