#pragma once

#include <QString>

// One event of one call, delivered by SipUserAgent::callEvent.
struct SipCallEvent {
    enum class Type {
        New,        // created (incoming INVITE arrived, or outgoing INVITE about to go)
        Progress,   // provisional response (outgoing) / ringing sent (incoming)
        Accepted,   // 2xx sent or received
        Confirmed,  // ACK sent or received
        Hold,
        Unhold,
        Muted,
        Unmuted,
        ReInvite,   // the far end changed the session (re-INVITE / UPDATE with SDP), already answered
        Refer,      // the far end asked us to transfer (REFER accepted with 202)
        ReferProgress, // our REFER: 202 / NOTIFY sipfrag status in statusCode
        ReferFailed,
        Ended,      // an established call ended (BYE)
        Failed,     // never established, or torn down by an error
    };
    enum class Originator { Local, Remote, System };
    enum class Cause {
        None, Bye, Busy, Rejected, Canceled, NotFound, Unavailable, RequestTimeout,
        AuthenticationError, ConnectionError, MediaError, Other
    };

    Type type = Type::New;
    Originator originator = Originator::System;
    int statusCode = 0;
    Cause cause = Cause::None;
    QString text; // reason phrase, refer target or sipfrag line

    static QString typeName(Type t);
    static QString originatorName(Originator o);
    static QString causeName(Cause c);
};
