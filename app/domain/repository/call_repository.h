#pragma once

#include "domain/models/extension.h"
#include "domain/models/sim_phone_number.h"
#include "domain/result.h"
#include "utils/rx/behavior_subject.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

// The call side of the data layer, as far as the user and configuration
// repositories and the phone-number verification use it.
class CallRepository {
public:
    virtual ~CallRepository() = default;

    // The stored mobile number for cellular calling; none without the call role.
    virtual Result<std::optional<SimPhoneNumber>> getSimPhoneNumber() = 0;
    // The user's own extension, or none; a found one is also stored.
    virtual void myExtension(std::function<void(const std::optional<Extension>&)> done) = 0;
    // Forgets the lists, page counters and search texts held in memory.
    virtual void cleanCache() = 0;

    // --- Verification of the user's own mobile number (cellular calling)

    // Replaces the single stored own mobile number; true.
    virtual Result<bool> saveSimPhoneNumber(const SimPhoneNumber& simPhoneNumber) = 0;
    // Asks the service to send a code by SMS to `number`: {"result": true,
    // "verification": false}, or {"result": true, "verification": true} when
    // the number is verified already. Without the call role or offline it
    // sends nothing and answers an empty map.
    virtual void sendNumberVerification(const QString& number, std::function<void(Result<QVariantMap>)> done) = 0;
    // Checks the code received for `number`; true (and the number stored as
    // verified) when the service accepts it. Without the call role or offline
    // it sends nothing and answers false.
    virtual void verifyPhoneNumber(const QString& number, const QString& code,
                                   std::function<void(Result<bool>)> done) = 0;
    // --- The call manager's side

    // The domain's extensions; never fails (the list held, possibly empty).
    virtual void getExtensions(std::function<void(const QList<Extension>&)> done) = 0;
    // With the call role, publishes the number on initCallStream(), where the
    // call manager places the call; otherwise nothing happens.
    virtual void notifyInitCall(const QString& number) = 0;
    // The numbers of the outgoing calls asked for; a new listener first
    // receives the latest one.
    virtual BehaviorSubject<QString>& initCallStream() = 0;
};
