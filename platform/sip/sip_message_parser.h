#pragma once

#include "platform/sip/sip_message.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Turns one SIP message as it arrived (one WebSocket message, RFC 7118
// section 5) into a SipMessage, or says clearly why it is malformed. Reads
// nothing beyond the given bytes and refuses oversized input.
//
// Lenient where RFC 3261 asks a parser to be (folded lines, any white space
// around separators, header names in any case or compact form, unknown
// methods and header fields, %-escapes, a status line without reason
// phrase); strict where leniency would mislead: a second, different value of
// a single-value header field, a Request-URI that is no valid URI, a From or
// To that cannot be read, an empty or malformed Via.
class SipMessageParser {
public:
    struct Result {
        std::optional<SipMessage> message;
        QString error; // empty on success
        // A refused request read far enough to be answered (RFC 3261
        // section 8.2.6: a Via, one From, To, Call-ID and CSeq each, and no
        // ACK): its answer's status (400, or 505 for another SIP version)
        // and the request as read, to copy those fields from (their first
        // values). Absent for responses and what cannot be answered.
        std::optional<SipMessage> refused;
        int refusedStatus = 0;
    };

    // Limits that hold for the input and for its serialised form alike.
    static constexpr int kMaxMessageSize = 65536;
    // Header fields besides Content-Length (which serialise() adds).
    static constexpr int kMaxHeaders = 256;

    static Result parse(const QByteArray& data);
};
