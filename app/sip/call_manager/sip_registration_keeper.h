#pragma once

#include "sip/sip_connecting_status.h"
#include "sip/sip_credential_cache.h"
#include "utils/rx/behavior_subject.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class CallManagerSupport;
class CallRepository;
class DoNotDisturb;
class OneShotTimer;
class SipRegistrationGates;
class SipUAHelper;
struct SipConfigModel;

// Registers the stored SIP account behind its gates and keeps the
// registration alive: the full registration (the account from the store,
// kept in the credential cache), the fast one from the cached account with
// its watchdog, self-healing registrations with back-off when the transport
// comes back, re-registration when the window becomes active, and the
// connection status. An explicit unregister() forgets the cached account.
class SipRegistrationKeeper : public QObject {
public:
    static constexpr int kFastRegisterSpacingMs = 2000;
    static constexpr int kWatchdogMs = 12000;
    static constexpr int kWatchdogRetries = 3;
    static constexpr int kSelfHealMaxAttempts = 6;
    static constexpr int kSelfHealQuietAfterStartMs = 4000;

    // What the keeper asks of the rest of the manager.
    struct Hooks {
        // Whether an accept waits for its INVITE (the watchdog retries then).
        std::function<bool()> acceptWaiting;
        // The registration or the transport was lost.
        std::function<void()> registrationLost;
    };

    SipRegistrationKeeper(CallManagerSupport& support, std::shared_ptr<SipUAHelper> sipUAHelper,
                          std::shared_ptr<CallRepository> callRepository, const SipRegistrationGates& gates,
                          DoNotDisturb& dnd, std::shared_ptr<SipCredentialCache> credentialCache, Hooks hooks);
    ~SipRegistrationKeeper() override;

    // Follows the wrapper's registration reports.
    void install();
    void loadCachedCredentials();

    void registerAccount();
    void fastRegister();
    void unregister();
    // The window became active: the status again, and a registration when
    // not registered.
    void applicationActivated();
    void stop();

    SipConnectingStatus connectionStatus() const { return connectionStatus_; }
    BehaviorSubject<SipConnectingStatus>& connectionStream() { return connectionSubject_; }
    bool isFastRegisterInFlight() const { return fastRegisterInFlight_; }
    int watchdogRetries() const { return watchdogRetries_; }
    int selfHealAttempts() const { return selfHealAttempts_; }
    const SipCredentialCache::Values& cachedCredentials() const { return cached_; }

private:
    // Runs `next` with the stored account when every gate passes; without
    // either role the full registration unregisters.
    enum class Path { full, fast };
    void withGates(Path path, const std::function<void(const SipConfigModel&)>& next);
    void continueFullRegistration(const SipConfigModel& account);
    void armWatchdog();
    void onWatchdog();
    void trySelfHealRegister();
    void resetSelfHeal();
    void recomputeStatus();
    void onRegistered();
    void onRegistrationLost();
    void onTransportChanged(bool connected);
    void forgetCachedAccount();

    CallManagerSupport& support_;
    std::shared_ptr<SipUAHelper> sipUAHelper_;
    std::shared_ptr<CallRepository> callRepository_;
    const SipRegistrationGates& gates_;
    DoNotDisturb& dnd_;
    std::shared_ptr<SipCredentialCache> credentialCache_;
    Hooks hooks_;
    SipCredentialCache::Values cached_;
    bool fastRegisterInFlight_ = false;
    std::optional<QDateTime> lastFastRegisterAt_;
    std::unique_ptr<OneShotTimer> fastRegisterWatchdog_;
    int watchdogRetries_ = 0;
    int selfHealAttempts_ = 0;
    std::optional<QDateTime> lastSelfHealAt_;
    SipConnectingStatus connectionStatus_ = SipConnectingStatus::NONE;
    BehaviorSubject<SipConnectingStatus> connectionSubject_{SipConnectingStatus::NONE};
};
