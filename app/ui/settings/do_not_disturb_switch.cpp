/*
 * Applies a do-not-disturb change in two separate steps: store() announces and saves it, then
 * applyToRegistration() passes it to the call manager. Callers should send the value store()
 * returned, not the one they asked for.
 */
#include "ui/settings/do_not_disturb_switch.h"

#include "data/global_status/global_status.h"
#include "domain/repository/configs_repository.h"
#include "sip/sip_call_manager.h"

#include <utility>

DoNotDisturbSwitch::DoNotDisturbSwitch(std::shared_ptr<ConfigsRepository> configsRepository,
                                       std::shared_ptr<GlobalStatus> globalStatus, SipLookup sipCallManager)
    : configsRepository_(std::move(configsRepository)), globalStatus_(std::move(globalStatus)),
      sipCallManager_(std::move(sipCallManager))
{
}

bool DoNotDisturbSwitch::store(bool on)
{
    if (globalStatus_) globalStatus_->notifyDndChanged(on);
    const bool stored = configsRepository_->setNoDisturb(on);
    // The second preference takes the value that was really stored, so the two cannot differ after
    // a refusal.
    configsRepository_->setRealDND(stored);
    // If true is asked for and refused, listeners hear true and then false.
    if (stored != on && globalStatus_) globalStatus_->notifyDndChanged(stored);
    return stored;
}

void DoNotDisturbSwitch::applyToRegistration(bool on, std::function<void()> done)
{
    // Looked up on each call, so the current call manager is used.
    const std::shared_ptr<SipCallManager> sip = sipCallManager_ ? sipCallManager_() : nullptr;
    if (!sip) {
        if (done) done();
        return;
    }
    sip->setDND(on, [done](bool) {
        if (done) done();
    });
}

Subscription DoNotDisturbSwitch::follow(std::function<void(bool)> onValue) const
{
    if (!globalStatus_ || !onValue) return {};
    return globalStatus_->dndChangedStream().listen([onValue = std::move(onValue)](const bool& on) { onValue(on); });
}
