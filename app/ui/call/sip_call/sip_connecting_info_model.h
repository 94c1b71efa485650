#pragma once

#include "sip/sip_connecting_status.h"
#include "ui/call/sip_call/call_mode.h"

#include <QString>

#include <optional>

// What a registration status chip shows: the status and registered flag as
// shown (a short drop hidden), the label (own extension, "Cellular" or
// nothing), do-not-disturb as last known and the calling mode.
struct SipConnectingInfoModel {
    SipConnectingStatus status = SipConnectingStatus::NONE;
    QString label;
    bool registered = false;
    std::optional<bool> dnd;
    CallMode mode = CallMode::NONE;

    bool operator==(const SipConnectingInfoModel&) const = default;
};
