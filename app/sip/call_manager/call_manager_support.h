#pragma once

#include "domain/models/base_contact.h"
#include "sip/sip_credential_cache.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class AccessManager;
class CallRepository;
class ContactUtils;
class DesktopCallServices;
class Logger;
class OneShotTimer;

// What every part of the call manager shares: the clock, the timers, the
// access flags, the toast, the desktop call services, the log and the
// contact lookup, and whether the manager was destroyed. The parts hold it by
// reference; the manager owns it and outlives them.
class CallManagerSupport : public QObject {
public:
    using Clock = std::function<QDateTime()>;
    using TimerFactory = std::function<std::unique_ptr<OneShotTimer>()>;
    using AccessManagerLookup = std::function<std::shared_ptr<AccessManager>()>;
    // Shows a short message to the user (a toast).
    using Notice = std::function<void(const QString&)>;
    // The WebSocket address of a registration on the PBX domain.
    using WebSocketUrl = std::function<QString(const QString& domain)>;

    // What the manager needs besides the registry's seven collaborators; an
    // empty member takes the process's own.
    struct Environment {
        Clock clock;                         // the system clock
        TimerFactory timerFactory;           // timers on the event loop
        AccessManagerLookup accessManager;   // the registry's AccessManager
        std::shared_ptr<DesktopCallServices> desktop;  // none: those steps are skipped
        Notice notice;                       // AppToast
        WebSocketUrl webSocketUrl;           // SipConfigurationProperties::buildFusionPbxWssUrl
        std::shared_ptr<SipCredentialCache> credentialCache;  // on the process's stores
        // Follow the application's active state (off in tests, which call
        // applicationStateChanged() themselves).
        bool observeApplicationState = true;
    };

    CallManagerSupport(Environment environment, std::shared_ptr<Logger> logger,
                       std::shared_ptr<CallRepository> callRepository, std::shared_ptr<ContactUtils> contactUtils);

    const Environment& environment() const { return env_; }
    // The desktop call services, or none.
    DesktopCallServices* desktop() const { return env_.desktop.get(); }
    bool destroyed() const { return destroyed_; }
    void markDestroyed() { destroyed_ = true; }

    QDateTime now() const;
    std::unique_ptr<OneShotTimer> makeTimer() const;
    std::shared_ptr<AccessManager> accessManager() const;
    void notice(const QString& text) const;
    QString webSocketUrl(const QString& domain) const;
    void logError(const QString& what, const std::exception_ptr& error) const;
    Logger* logger() const { return logger_.get(); }
    // A line of the call flow in the debug log.
    static void callFlow(const QString& line);
    static QString describe(const std::exception_ptr& error);

    // The contact of a call with `number`: a contact in the phone's book, a
    // business contact, else the extension with that number, else a contact
    // named `fallbackName` (no value only on a failure). Each step answers
    // later on the event loop; nothing answers once this is gone.
    void lookupContact(const QString& number, const QString& fallbackName,
                       std::function<void(std::optional<BaseContact>)> done);
    // A contact made for a number without a business contact.
    static BaseContact builtContact(const QString& number, const QString& name);

private:
    Environment env_;
    std::shared_ptr<Logger> logger_;
    std::shared_ptr<CallRepository> callRepository_;
    std::shared_ptr<ContactUtils> contactUtils_;
    bool destroyed_ = false;
};

// Calls `f` with `args` unless it is empty.
template <class F, class... A>
void answerWith(const F& f, A&&... args)
{
    if (f) f(std::forward<A>(args)...);
}

// Makes wrappers of `object`'s members for the wrapper's listeners: each does
// nothing once `object` is gone (or, given `support`, once the manager was
// destroyed).
template <class T>
auto guardedMembers(T* object, const CallManagerSupport* support = nullptr)
{
    QPointer<T> self(object);
    return [self, support](auto member) {
        return [self, support, member](auto&&... args) {
            if (self && !(support && support->destroyed()))
                (self.data()->*member)(std::forward<decltype(args)>(args)...);
        };
    };
}
