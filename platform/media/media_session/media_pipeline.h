#pragma once

#include <QString>

struct MediaSessionSupport;
class MediaIce;
class MediaSendPath;

// The session's GStreamer pipeline: webrtcbin with one audio transceiver
// offering Opus, G722, PCMU, PCMA and telephone-event, the echo probe, the
// bus (levels, RFC 4733 events, a device's failure), and its end.
class MediaPipeline {
public:
    MediaPipeline(MediaSessionSupport& support, MediaIce& ice, MediaSendPath& send);

    // Makes and starts the pipeline the first time; false with the reason
    // when it cannot (or the session was disposed of).
    bool ensure(QString* error);

    // webrtcbin answers with the first codec of its own preferences; a SIP
    // answerer follows the offerer's order instead.
    void preferOfferOrder(const QString& remoteOffer);

    // Stops the pipeline and hands it to the ICE part, which frees it once
    // its relays are released.
    void close();

private:
    MediaSessionSupport& support_;
    MediaIce& ice_;
    MediaSendPath& send_;
};
