#include "sip/call_manager/sip_registration_keeper.h"

#include "access/access_manager.h"
#include "domain/repository/call_repository.h"
#include "sip/call_manager/call_manager_support.h"
#include "sip/call_manager/do_not_disturb.h"
#include "sip/call_manager/sip_registration_gates.h"
#include "sip/desktop/desktop_call_services.h"
#include "sip/sip_ua_helper.h"
#include "utils/one_shot_timer.h"

#include <QPointer>

#include <algorithm>
#include <utility>

SipRegistrationKeeper::SipRegistrationKeeper(CallManagerSupport& support, std::shared_ptr<SipUAHelper> sipUAHelper,
                                             std::shared_ptr<CallRepository> callRepository,
                                             const SipRegistrationGates& gates, DoNotDisturb& dnd,
                                             std::shared_ptr<SipCredentialCache> credentialCache, Hooks hooks)
    : support_(support), sipUAHelper_(std::move(sipUAHelper)), callRepository_(std::move(callRepository)),
      gates_(gates), dnd_(dnd), credentialCache_(std::move(credentialCache)), hooks_(std::move(hooks)),
      fastRegisterWatchdog_(support.makeTimer())
{
}

SipRegistrationKeeper::~SipRegistrationKeeper() = default;

void SipRegistrationKeeper::install()
{
    auto guarded = guardedMembers(this);
    RegisterListener registration;
    registration.onRegistered = guarded(&SipRegistrationKeeper::onRegistered);
    registration.onRegistrationFailed = guarded(&SipRegistrationKeeper::onRegistrationLost);
    registration.onUnregistered = guarded(&SipRegistrationKeeper::onRegistrationLost);
    registration.onTransportChanged = guarded(&SipRegistrationKeeper::onTransportChanged);
    sipUAHelper_->setRegisterListener(std::move(registration));
}

void SipRegistrationKeeper::stop()
{
    fastRegisterWatchdog_->cancel();
}

void SipRegistrationKeeper::withGates(Path path, const std::function<void(const SipConfigModel&)>& next)
{
    SipConfigModel account;
    switch (gates_.check(account)) {
    case SipRegistrationGates::Outcome::pass:
        next(account);
        return;
    case SipRegistrationGates::Outcome::noRole:
        if (path == Path::full) unregister();
        return;
    case SipRegistrationGates::Outcome::closed:
        return;
    }
}

void SipRegistrationKeeper::registerAccount()
{
    if (support_.destroyed()) return;
    if (sipUAHelper_->hasCurrentCall()) {
        CallManagerSupport::callFlow(QStringLiteral("full register() skipped — active call in progress"));
        return;
    }
    try {
        support_.accessManager()->determinateAppAccess();
    } catch (...) {
        support_.logError(QStringLiteral("registration: the access flags cannot be computed"),
                          std::current_exception());
        return;
    }
    withGates(Path::full, [this](const SipConfigModel& account) { continueFullRegistration(account); });
}

void SipRegistrationKeeper::continueFullRegistration(const SipConfigModel& account)
{
    QPointer<SipRegistrationKeeper> self(this);
    callRepository_->myExtension([self, account](const std::optional<Extension>& own) {
        if (!self || self->support_.destroyed()) return;
        // A call that began meanwhile would be cut by the restart of the agent.
        if (self->sipUAHelper_->hasCurrentCall()) {
            CallManagerSupport::callFlow(QStringLiteral("full register() skipped — active call in progress"));
            return;
        }
        const QString displayName =
            own ? own->extension + QLatin1Char('-') + own->description : account.extension;
        self->cached_.extension = account.extension;
        self->cached_.password = account.password;
        self->cached_.domain = account.user;
        self->cached_.server = account.user + QStringLiteral(":5060");
        // Writing the password to the keyring runs the event loop: a sign-out
        // (or anything else that unregisters) may come meanwhile. Then this
        // account is neither kept nor registered.
        const std::shared_ptr<SipCredentialCache> cache = self->credentialCache_;
        cache->save(self->cached_);
        if (!self || self->support_.destroyed()) return;
        if (!self->cached_.complete()) {
            cache->clear();
            return;
        }
        self->dnd_.applyStored();
        // Two registrations started close together (the window coming to the
        // front while a sign-in registers) must not restart an agent that is
        // already registered with this very account: the restart drops the
        // registration for a moment and a call placed then is refused.
        const QString url = self->support_.webSocketUrl(account.user);
        const std::optional<SipUserAgentSettings>& running = self->sipUAHelper_->settings();
        if (self->sipUAHelper_->isRegistered() && running && running->authorizationUser == account.extension &&
            running->password == account.password && running->webSocketUrl == QUrl(url) &&
            running->sipUri == QStringLiteral("sip:") + account.extension + QLatin1Char('@') + account.user) {
            CallManagerSupport::callFlow(QStringLiteral("full register() — already registered with this account"));
            return;
        }
        self->sipUAHelper_->registerAccount(account.extension, displayName, account.user, account.password,
                                            account.extension, url);
    });
}

void SipRegistrationKeeper::loadCachedCredentials()
{
    if (cached_.extension && cached_.password) return;
    credentialCache_->loadMissing(cached_);
}

void SipRegistrationKeeper::forgetCachedAccount()
{
    cached_ = {};
    credentialCache_->clear();
}

void SipRegistrationKeeper::fastRegister()
{
    if (support_.destroyed()) return;
    if (sipUAHelper_->hasCurrentCall()) {
        CallManagerSupport::callFlow(QStringLiteral("REGISTER skipped — INVITE/call already active"));
        return;
    }
    if (fastRegisterInFlight_) return;
    if (lastFastRegisterAt_ && lastFastRegisterAt_->msecsTo(support_.now()) <= kFastRegisterSpacingMs) return;
    if (!cached_.complete()) {
        loadCachedCredentials();
        registerAccount();
        return;
    }
    withGates(Path::fast, [this](const SipConfigModel& account) {
        // The cached account must still be the stored one (a domain change
        // replaces the account); otherwise register it from the store.
        if (account.extension != *cached_.extension || account.user != *cached_.domain ||
            account.password != *cached_.password) {
            forgetCachedAccount();
            registerAccount();
            return;
        }
        const QString extension = *cached_.extension;
        const QString domain = *cached_.domain;
        CallManagerSupport::callFlow(QStringLiteral("REGISTER started (ext=%1, fs=%2)").arg(extension, domain));
        dnd_.applyCurrent();
        // Restarting the agent reports the end of its previous run at once;
        // the in-flight mark and the watchdog belong to the new run.
        sipUAHelper_->registerAccount(extension, extension, domain, *cached_.password, extension,
                                      support_.webSocketUrl(domain));
        fastRegisterInFlight_ = true;
        lastFastRegisterAt_ = support_.now();
        armWatchdog();
    });
}

void SipRegistrationKeeper::armWatchdog()
{
    QPointer<SipRegistrationKeeper> self(this);
    fastRegisterWatchdog_->start(kWatchdogMs, [self] {
        if (self) self->onWatchdog();
    });
}

void SipRegistrationKeeper::onWatchdog()
{
    if (!fastRegisterInFlight_) return;
    fastRegisterInFlight_ = false;
    if (sipUAHelper_->isRegistered()) return;
    // Only an accept that waits for its INVITE keeps the registration retrying.
    if (!hooks_.acceptWaiting || !hooks_.acceptWaiting()) return;
    if (watchdogRetries_ < kWatchdogRetries) {
        ++watchdogRetries_;
        fastRegister();
    }
}

void SipRegistrationKeeper::trySelfHealRegister()
{
    const int n = selfHealAttempts_;
    if (n >= kSelfHealMaxAttempts) return;
    const qint64 backOffMs = std::min<qint64>(2000LL << n, 60000);
    if (lastSelfHealAt_ && lastSelfHealAt_->msecsTo(support_.now()) < backOffMs) return;
    lastSelfHealAt_ = support_.now();
    selfHealAttempts_ = n + 1;
    fastRegister();
}

void SipRegistrationKeeper::resetSelfHeal()
{
    selfHealAttempts_ = 0;
    lastSelfHealAt_.reset();
}

void SipRegistrationKeeper::recomputeStatus()
{
    connectionStatus_ = sipUAHelper_->isRegistered() && sipUAHelper_->isTransportConnected()
        ? SipConnectingStatus::CONNECTING
        : SipConnectingStatus::DISCONNECTING;
    connectionSubject_.add(connectionStatus_);
}

void SipRegistrationKeeper::onRegistered()
{
    fastRegisterWatchdog_->cancel();
    watchdogRetries_ = 0;
    fastRegisterInFlight_ = false;
    resetSelfHeal();
    recomputeStatus();
    if (cached_.domain && support_.desktop()) support_.desktop()->ensureParkSlotsSubscribed(*cached_.domain);
}

void SipRegistrationKeeper::onRegistrationLost()
{
    fastRegisterWatchdog_->cancel();
    fastRegisterInFlight_ = false;
    if (hooks_.registrationLost) hooks_.registrationLost();
    recomputeStatus();
}

void SipRegistrationKeeper::onTransportChanged(bool connected)
{
    if (hooks_.registrationLost) hooks_.registrationLost();
    recomputeStatus();
    // The desktop is never in the background in the lifecycle's sense (the
    // window minimised or in the tray keeps its SIP socket).
    if (!connected || sipUAHelper_->isRegistered()) return;
    const std::optional<QDateTime> startedAt = sipUAHelper_->uaStartedAt();
    if (startedAt && startedAt->msecsTo(support_.now()) <= kSelfHealQuietAfterStartMs) return;
    trySelfHealRegister();
}

void SipRegistrationKeeper::unregister()
{
    fastRegisterWatchdog_->cancel();
    fastRegisterInFlight_ = false;
    watchdogRetries_ = 0;
    // Nothing may register this account again on its own: sign-out, a
    // domain change, VoIP calling turned off or quitting come through here.
    forgetCachedAccount();
    sipUAHelper_->unregister();
}

void SipRegistrationKeeper::applicationActivated()
{
    recomputeStatus();
    if (!sipUAHelper_->isRegistered()) {
        resetSelfHeal();
        fastRegister();
    }
}
