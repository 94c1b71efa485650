#pragma once

#include "platform/sip/media_session.h"

#include <QObject>
#include <QString>

#include <functional>

// One call of the SIP stack as SipUAHelper drives it. The stack owns it and
// deletes it some time after its final event; hold it through a QPointer.
// The operations never deliver an event from inside themselves.
class SipStackCall : public QObject {
public:
    enum class Direction { Incoming, Outgoing };
    using IceListener = std::function<void(MediaSession::IceState)>;

    using QObject::QObject;

    virtual Direction direction() const = 0;
    // User part and display name of the other party's address ("" when none).
    virtual QString remoteUser() const = 0;
    virtual QString remoteDisplayName() const = 0;

    // Held by this side / by the other party, as the stack knows it now.
    virtual bool isLocalHold() const = 0;
    virtual bool isRemoteHold() const = 0;

    // The call has a media session (its peer connection).
    virtual bool hasMedia() const = 0;
    // The media session's ICE state now (New without a session).
    virtual MediaSession::IceState iceState() const = 0;
    // Installs the handler of the media session's ICE state; an empty one
    // removes it.
    virtual void setIceStateListener(IceListener listener) = 0;
    // The audio devices the media session cannot open now, and the handler
    // told when they change (an empty one removes it).
    using DevicesListener = std::function<void(MediaSession::MissingDevices)>;
    virtual MediaSession::MissingDevices missingDevices() const { return {}; }
    virtual void setMissingDevicesListener(DevicesListener listener) { (void)listener; }

    // Incoming and ringing: answers 200.
    virtual void answer() = 0;
    // Rejects a ringing incoming call with `statusCode`, cancels an
    // unanswered outgoing one, ends an established one with BYE.
    virtual void hangUp(int statusCode) = 0;
    virtual void hold() = 0;
    virtual void unhold() = 0;
    virtual void mute(bool muted) = 0;
    // RFC 4733 telephone events.
    virtual void sendDtmf(const QString& tones) = 0;
    // Blind transfer of the other party to `target` (REFER).
    virtual void refer(const QString& target) = 0;
};
