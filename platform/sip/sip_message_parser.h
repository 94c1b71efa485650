#pragma once

#include "platform/sip/sip_message.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Turns one SIP message as it arrived (one WebSocket message, RFC 7118
// section 5) into a SipMessage, or says clearly why it is malformed. Reads
// nothing beyond the given bytes and refuses oversized input.
class SipMessageParser {
public:
    struct Result {
        std::optional<SipMessage> message;
        QString error; // empty on success
    };

    // Limits that hold for the input and for its serialised form alike.
    static constexpr int kMaxMessageSize = 65536;
    // Header fields besides Content-Length (which serialise() adds).
    static constexpr int kMaxHeaders = 256;

    static Result parse(const QByteArray& data);
};
