#pragma once

#include "domain/result.h"

#include <QString>

#include <functional>
#include <optional>

// The cellular call request: in cellular calling mode a call action asks
// the telephony service to call the user's verified mobile number and
// connect it to the destination, showing the company's default voice number
// as caller id. The desktop places no audio call of its own then.
class DisaCallManager {
public:
    // Success true: the request was accepted and the service's access number
    // for cellular calls is known; success without a value: accepted, but no
    // access number is stored. An error: the repository's ("no_data" without
    // a verified mobile number or a default voice number, the no-network
    // text, a server error), for the calling screen to show.
    using Answer = std::function<void(Result<std::optional<bool>>)>;

    virtual ~DisaCallManager() = default;
    // `number` as the screen has it; it is sent cleaned.
    virtual void makePhoneCall(const QString& number, Answer answer) = 0;
};
