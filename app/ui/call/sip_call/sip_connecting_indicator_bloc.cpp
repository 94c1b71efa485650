/*
 * Combines registration, connection status, calling mode and do-not-disturb into one chip model.
 * Changes that must show go through emitStatus(), which asks for the readings its trigger did not
 * supply and passes them to publish(). There the grace flags and timer are updated first, then the
 * model is built from them and sent to the stream. setup() connects the listeners, and
 * verifySipStatus() reads the mode on demand. Callbacks check lifetime_, which dispose() resets,
 * so late answers are ignored.
 */
#include "ui/call/sip_call/sip_connecting_indicator_bloc.h"

#include "data/global_status/global_status.h"
#include "domain/repository/call_repository.h"
#include "domain/repository/configs_repository.h"
#include "res/strings/custom_localizations_delegate.h"
#include "sip/sip_call_manager.h"
#include "utils/one_shot_timer_impl.h"

// An empty timer factory falls back to OneShotTimerImpl; passing another gives the caller control
// over the grace period's timing.
SipConnectingIndicatorBloC::SipConnectingIndicatorBloC(std::shared_ptr<CallRepository> callRepository,
                                                       std::shared_ptr<ConfigsRepository> configsRepository,
                                                       std::shared_ptr<SipCallManager> callManager,
                                                       std::shared_ptr<GlobalStatus> globalStatus, TimerFactory timers)
    : callRepository_(std::move(callRepository)), configsRepository_(std::move(configsRepository)),
      callManager_(std::move(callManager)), globalStatus_(std::move(globalStatus)),
      timers_(timers ? std::move(timers) : TimerFactory([] { return std::make_unique<OneShotTimerImpl>(); }))
{
}

SipConnectingIndicatorBloC::~SipConnectingIndicatorBloC()
{
    cancelGrace();
}

void SipConnectingIndicatorBloC::setup()
{
    std::weak_ptr<int> alive = lifetime_;
    // The repository keeps one listener: the latest set-up's. A call after
    // dispose() only produces values the closed stream drops.
    configsRepository_->setCallModeListener([this, alive](int number) {
        if (alive.expired()) return;
        setMode(number);
        emitStatus(std::nullopt, std::nullopt);
    });
    configsRepository_->loadCallMode();
    statusSubscription_ = callManager_->getConnectionStream().listen([this](const SipConnectingStatus& status) {
        // The delivered status is passed along, so only the registered flag still has to be asked
        // for.
        emitStatus(std::nullopt, status);
    });
    if (globalStatus_) {
        // The flag delivered with the event takes the place of the stored setting for this
        // emission.
        dndSubscription_ = globalStatus_->dndChangedStream().listen([this](const bool& dnd) { emitStatus(dnd, std::nullopt); });
    }
}

void SipConnectingIndicatorBloC::getExtensionInfo(std::function<void(const std::optional<Extension>&)> done)
{
    std::weak_ptr<int> alive = lifetime_;
    callRepository_->myExtension([this, alive, done](const std::optional<Extension>& extension) {
        // Only the cached extension depends on this object still being in use; the caller's
        // callback runs either way.
        if (!alive.expired()) ownExtension_ = extension;
        if (done) done(extension);
    });
}

void SipConnectingIndicatorBloC::verifySipStatus()
{
    // Remains the value if the read throws, so the chip is still updated.
    int number = ConfigsRepository::kCallModeNone;
    try {
        number = configsRepository_->getCallMode();
    } catch (...) {
    }
    setMode(number);
    emitStatus(std::nullopt, std::nullopt);
}

void SipConnectingIndicatorBloC::connectSip()
{
    // Both flags are cleared before registering, so an attempt that does not come up can start a
    // new grace timer. After a manual unregister wasUp_ is still false, so that attempt is not
    // shown as registered meanwhile.
    manualOff_ = false;
    graceExpired_ = false;
    callManager_->registerAccount();
}

void SipConnectingIndicatorBloC::disconnectSip()
{
    // The flags change before unregister(), so a status reported during that call already counts
    // as a manual drop and is not hidden.
    manualOff_ = true;
    wasUp_ = false;
    cancelGrace();
    callManager_->unregister();
    emitStatus(std::nullopt, std::nullopt);
}

void SipConnectingIndicatorBloC::dispose()
{
    statusSubscription_.cancel();
    dndSubscription_.cancel();
    cancelGrace();
    stream_.close();
    // Releases the only strong reference: from here the weak checks fail although the object
    // itself still exists.
    lifetime_.reset();
}

void SipConnectingIndicatorBloC::setMode(int number)
{
    mode_ = callModeFrom(number);
}

void SipConnectingIndicatorBloC::cancelGrace()
{
    if (graceTimer_) graceTimer_->cancel();
    graceTimer_.reset();
}

void SipConnectingIndicatorBloC::emitStatus(std::optional<bool> dndOverride, std::optional<SipConnectingStatus> statusOverride)
{
    // Empty after dispose(); without this check a later call would query the manager for nothing.
    if (!lifetime_) return;
    std::weak_ptr<int> alive = lifetime_;
    auto withStatus = [this, alive, dndOverride](bool registered, SipConnectingStatus status) {
        if (alive.expired()) return;
        bool dnd = false;
        // An override wins; otherwise the stored setting is read, and a failed read counts as off.
        if (dndOverride) {
            dnd = *dndOverride;
        } else {
            try {
                dnd = configsRepository_->getNoDisturb();
            } catch (...) {
                dnd = false;
            }
        }
        publish(registered, status, dnd);
    };
    callManager_->isRegistered([this, alive, statusOverride, withStatus](bool registered) {
        if (alive.expired()) return;
        if (statusOverride) {
            withStatus(registered, *statusOverride);
            return;
        }
        callManager_->getConnectionStatus(
            [withStatus, registered](SipConnectingStatus status) { withStatus(registered, status); });
    });
}

void SipConnectingIndicatorBloC::publish(bool registered, SipConnectingStatus status, bool dnd)
{
    // The mode, flags and extension as they are now, after the answers came.
    const bool up = mode_ != CallMode::VOIP || (registered && status == SipConnectingStatus::CONNECTING);
    // In VoIP mode, up needs both the registered flag and the status CONNECTING; either one alone
    // is a drop.
    if (up) {
        // Only a registration that was really up earns the grace; the
        // other modes (or no mode yet) count as up without one.
        if (mode_ == CallMode::VOIP) wasUp_ = true;
        graceExpired_ = false;
        manualOff_ = false;
        cancelGrace();
    } else if (!graceExpired_ && !manualOff_ && !graceTimer_) {
        // One timer per drop: further emissions do not restart it while it runs, nor after it has
        // expired. It also starts when the registration was never up, but then nothing is hidden.
        graceTimer_ = timers_();
        std::weak_ptr<int> alive = lifetime_;
        graceTimer_->start(kGraceMs, [this, alive] {
            if (alive.expired()) return;
            graceExpired_ = true;
            // Kept until the next one fires: it is running this action.
            firedTimer_ = std::move(graceTimer_);
            // Publishes again with graceExpired_ set, so a drop that has lasted becomes visible
            // without a new event from the manager.
            emitStatus(std::nullopt, std::nullopt);
        });
    }
    // For example, a drop published at 1000 ms after being up stays hidden until 6000 ms; if the
    // registration returns at 3000 ms, the timer is cancelled and the chip never changes.
    const bool inGrace = !up && !graceExpired_ && wasUp_ && !manualOff_;

    SipConnectingInfoModel model;
    if (mode_ != CallMode::VOIP || up || inGrace) {
        model.status = SipConnectingStatus::CONNECTING;
        model.registered = true;
    } else {
        model.status = status;
        // Until the grace has expired, a visible drop is shown as unregistered even if the manager
        // still says registered; afterwards the manager's flag is passed through.
        model.registered = graceExpired_ ? registered : false;
    }
    switch (mode_) {
    case CallMode::VOIP:
        // Empty until getExtensionInfo() has delivered an extension; the label then appears with
        // the next emission.
        model.label = ownExtension_ ? ownExtension_->extension : QString();
        break;
    case CallMode::CELLULAR:
        model.label = CustomLocalizationsDelegate::stringsBase->cellular();
        break;
    case CallMode::NONE:
        break;
    }
    model.dnd = dnd;
    model.mode = mode_;
    sinkAdd(stream_, model);
}
