#pragma once

#include "platform/sip/media_session.h"

#include <QTimer>

#include <functional>

struct MediaSessionSupport;
class MediaDevices;

// The state the session reports: the ICE agent's, made worse by an RTP
// watchdog that notices a dead relay long before the agent does. Only a
// call active both ways is watched; no RTP for the silence bound reports
// the path disconnected, for the failure bound failed (for good).
class MediaPathWatch {
public:
    using IceState = MediaSession::IceState;

    MediaPathWatch(MediaSessionSupport& support, MediaDevices& devices);

    // The ICE agent's connection state changed.
    void setIceState(IceState state);
    // The last exchange's direction on this side; a call that becomes
    // active both ways is watched from now on.
    void setDirection(bool sending, bool receiving);
    // Starts the watchdog (once negotiated).
    void start();

    IceState reported() const { return reported_; }
    void setListener(std::function<void(IceState)> listener);

    // The session is disposed of: no more ticks nor reports; then closed.
    void stop();
    void close();

private:
    void tick();
    void updateReported();

    MediaSessionSupport& support_;
    MediaDevices& devices_;
    IceState ice_ = IceState::New;
    IceState reported_ = IceState::New;
    std::function<void(IceState)> listener_;
    QTimer watchdog_;
    qint64 armedMs_ = -1;
    bool sending_ = false;
    bool receiving_ = false;
    bool silenceDisconnected_ = false;
    bool silenceFailed_ = false;
};
