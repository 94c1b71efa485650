#pragma once

#include <QChar>

#include <functional>

typedef struct _GstElement GstElement;

class MediaSessionHub;

// The peer's streams as webrtcbin hands them out: each audio stream
// decoded, metered, shown to the echo canceller and played on the output
// (or a null output), the RFC 4733 stream read for its events. The chain is
// built on a streaming thread; the RTP counter on webrtcbin's pad also
// swaps in an output handed over through the hub, between two buffers.
class MediaReceivePath {
public:
    // Builds the chain of every stream webrtcbin adds from now on.
    static void connect(GstElement* webrtc, MediaSessionHub* hub);

    // RFC 4733 events received from the peer.
    void setDtmfListener(std::function<void(QChar)> listener);
    // An event began (on the Qt thread).
    void onDtmf(QChar tone);

    // The session is disposed of: no more reports.
    void stop();

private:
    std::function<void(QChar)> dtmfListener_;
};
