#pragma once

#include "domain/models/extension.h"
#include "domain/models/sim_phone_number.h"
#include "domain/result.h"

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
};
