#include "platform/media/media_session/media_path_watch.h"

#include "platform/media/media_session/media_devices.h"
#include "platform/media/media_session/media_session_hub.h"
#include "platform/media/media_session/media_session_support.h"

#include <QDebug>

#include <algorithm>
#include <utility>

MediaPathWatch::MediaPathWatch(MediaSessionSupport& support, MediaDevices& devices)
    : support_(support), devices_(devices)
{
    watchdog_.setInterval(kTickMs);
    QObject::connect(&watchdog_, &QTimer::timeout, support_.owner, [this] { tick(); });
}

void MediaPathWatch::setIceState(IceState state)
{
    ice_ = state;
    if ((ice_ == IceState::Connected || ice_ == IceState::Completed) && armedMs_ < 0)
        armedMs_ = MediaSessionHub::nowMs();
    updateReported();
}

void MediaPathWatch::setDirection(bool sending, bool receiving)
{
    const bool wasWatched = sending_ && receiving_;
    sending_ = sending;
    receiving_ = receiving;
    if (sending_ && receiving_ && !wasWatched) {
        armedMs_ = MediaSessionHub::nowMs();
        silenceDisconnected_ = false;
    }
}

void MediaPathWatch::start()
{
    if (!watchdog_.isActive()) watchdog_.start();
}

void MediaPathWatch::tick()
{
    if (support_.disposed) return;
    const qint64 now = MediaSessionHub::nowMs();
    const qint64 sinceTick = lastTickMs_ < 0 ? 0 : now - lastTickMs_;
    lastTickMs_ = now;
    const bool up = ice_ == IceState::Connected || ice_ == IceState::Completed;
    devices_.noteUnheardAudio();
    // Only a call that is active both ways is watched. Held by either side
    // (we send only, or the peer holds us and may send nothing at all), or
    // not connected yet: silence means nothing; start afresh later.
    if (!up || !sending_ || !receiving_) {
        armedMs_ = -1;
        if (silenceDisconnected_ && !silenceFailed_) {
            silenceDisconnected_ = false;
            updateReported();
        }
        return;
    }
    if (armedMs_ < 0) armedMs_ = now;
    // Silence is the time since the last packet (or since the watch was
    // armed) that this process spent running. A tick far later than its
    // interval means the process was stopped or starved of the processor:
    // none of its threads could receive a packet meanwhile, so that time
    // counts for one late tick at most. A packet queued meanwhile may still
    // be on its way through the pipeline when this tick runs.
    const qint64 last = std::max<qint64>(support_.hub->lastPacketMs.load(), armedMs_);
    if (last != silenceFromMs_) {
        silenceFromMs_ = last;
        silentMs_ = std::min<qint64>(now - last, kLongestTickMs);
    } else {
        silentMs_ += std::min<qint64>(sinceTick, kLongestTickMs);
    }
    const qint64 silent = silentMs_;
    const bool wasDisconnected = silenceDisconnected_, wasFailed = silenceFailed_;
    if (silent >= support_.config.rtpFailMs) silenceFailed_ = true;
    silenceDisconnected_ = silent >= support_.config.rtpSilenceMs;
    if (silenceDisconnected_ != wasDisconnected || silenceFailed_ != wasFailed) {
        if (silenceDisconnected_ && !wasDisconnected)
            qWarning().noquote() << "[Media] no RTP for" << silent << "ms: media path lost";
        updateReported();
    }
}

void MediaPathWatch::updateReported()
{
    IceState next = ice_;
    if (silenceFailed_) next = IceState::Failed;
    else if (silenceDisconnected_ && (ice_ == IceState::Connected || ice_ == IceState::Completed))
        next = IceState::Disconnected;
    if (next == reported_) return;
    reported_ = next;
    if (!listener_) return;
    // A copy: the listener may end the call and dispose of the session,
    // which drops the listener while it runs.
    const auto listener = listener_;
    listener(next);
}

void MediaPathWatch::setListener(std::function<void(IceState)> listener)
{
    listener_ = std::move(listener);
}

void MediaPathWatch::stop()
{
    watchdog_.stop();
    listener_ = nullptr;
}

void MediaPathWatch::close()
{
    ice_ = reported_ = IceState::Closed;
}
