#pragma once

#include "platform/sip/media_session.h"

#include <QTimer>

#include <functional>

struct MediaSessionSupport;
class MediaDevices;

// The state the session reports: the ICE agent's, made worse by an RTP
// watchdog that notices a dead relay long before the agent does. Only a
// call active both ways is watched; no RTP for the silence bound reports
// the path disconnected, for the failure bound failed (for good). Silence
// is counted while the process runs: a moment in which it was stopped or
// starved (the watchdog's tick came late) counts as one late tick at most.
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
    static constexpr int kTickMs = 250;
    // The most a single tick adds to the silence, however late it comes.
    static constexpr int kLongestTickMs = 2 * kTickMs;

    QTimer watchdog_;
    qint64 armedMs_ = -1;
    qint64 lastTickMs_ = -1;
    // The packet (or arming) the silence is counted from, and the silence
    // counted since then.
    qint64 silenceFromMs_ = -1;
    qint64 silentMs_ = 0;
    bool sending_ = false;
    bool receiving_ = false;
    bool silenceDisconnected_ = false;
    bool silenceFailed_ = false;
};
