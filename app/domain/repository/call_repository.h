#pragma once

#include "domain/models/extension.h"
#include "domain/models/sim_phone_number.h"
#include "domain/result.h"
#include "utils/rx/behavior_subject.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The call side of the data layer, as far as the user and configuration
// repositories use it.
class CallRepository {
public:
    virtual ~CallRepository() = default;

    // The stored mobile number for cellular calling; none without the call role.
    virtual Result<std::optional<SimPhoneNumber>> getSimPhoneNumber() = 0;
    // The user's own extension, or none; a found one is also stored.
    virtual void myExtension(std::function<void(const std::optional<Extension>&)> done) = 0;
    // Forgets the lists, page counters and search texts held in memory.
    virtual void cleanCache() = 0;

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
