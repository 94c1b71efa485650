#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The media side of one call, as the SIP user agent drives it: SDP offers
// and answers, ICE state, mute, DTMF and release. Implementations deliver
// every callback on the Qt event loop of the thread that created them.
class MediaSession {
public:
    enum class Direction { SendRecv, SendOnly, RecvOnly, Inactive };
    enum class IceState { New, Checking, Connected, Completed, Disconnected, Failed, Closed };

    // On success `sdp` holds the description and `error` is empty.
    using SdpCallback = std::function<void(const std::optional<QString>& sdp, const QString& error)>;
    using DoneCallback = std::function<void(const QString& error)>;

    virtual ~MediaSession() = default;

    // A full offer (all candidates in it) with the given media direction.
    virtual void createOffer(Direction direction, SdpCallback done) = 0;
    // Takes the remote offer and answers it.
    virtual void createAnswer(const QString& remoteOffer, SdpCallback done) = 0;
    // Takes the remote answer to our last offer.
    virtual void setRemoteAnswer(const QString& remoteAnswer, DoneCallback done) = 0;

    virtual IceState iceState() const = 0;
    virtual void setIceStateListener(std::function<void(IceState)> listener) = 0;

    virtual void setMuted(bool muted) = 0;
    virtual bool isMuted() const = 0;
    // RFC 4733 telephone-event; tone is one of 0-9 * # A-D.
    virtual void sendDtmf(QChar tone, int durationMs) = 0;

    // The audio devices the session cannot open right now. A missing device
    // never ends the call: silence is sent in place of the microphone, the
    // peer's audio goes to no output, and each device is taken back as soon
    // as it can be opened again.
    struct MissingDevices {
        bool input = false;
        bool output = false;
        bool operator==(const MissingDevices&) const = default;
    };
    virtual MissingDevices missingDevices() const { return {}; }
    // Told each time the missing devices change.
    virtual void setMissingDevicesListener(std::function<void(MissingDevices)> listener) { (void)listener; }

    // Stops media and releases every resource; no callback fires afterwards.
    virtual void dispose() = 0;
};

// Creates one media session per call.
class MediaSessionFactory {
public:
    virtual ~MediaSessionFactory() = default;
    virtual std::unique_ptr<MediaSession> create() = 0;
};
