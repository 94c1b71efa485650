#pragma once

#include "platform/sip/media_session.h"

#include <QByteArray>
#include <QTimer>

#include <functional>

typedef struct _GstElement GstElement;

struct MediaSessionSupport;
class MediaSendPath;

// Missing devices: live silence in place of a microphone that does not
// open or stops, a null output in place of a speaker that does, each tried
// again every few seconds and taken back once it opens. The output's
// element is swapped on the streaming thread of the peer's audio (the hub's
// playout hand-over); the microphone's through the sending path.
class MediaDevices {
public:
    MediaDevices(MediaSessionSupport& support, MediaSendPath& send);

    // The capture element, named for the bus, in a reference the caller
    // owns: the test tone, the microphone, or live silence when the
    // microphone does not open (then `missing` is set).
    GstElement* openCapture(bool* missing);

    // What plays the peer's audio when no output opens: nothing, in real
    // time. A reference the caller owns.
    static GstElement* nullOutput();
    // Names a capture element for the bus and keeps its end of stream from
    // reaching webrtcbin.
    static void nameCapture(GstElement* element, const QByteArray& name);

    // Reports from the bus and the playout chain (on the Qt thread).
    void onCaptureLost();
    void onPlayoutLost();
    void onOutputMissingAtStart();

    // The sending path opened the capture, or silence in its place.
    void setInputMissing(bool inputMissing);

    MediaSession::MissingDevices missing() const { return missing_; }
    void setListener(std::function<void(MediaSession::MissingDevices)> listener);

    // Logs once, while no output plays, that the far end's audio arrives
    // (without sound the log is where it shows).
    void noteUnheardAudio();

    // The session is disposed of: no retry, no report.
    void stop();

private:
    void retryMissingDevices();
    void setMissing(MediaSession::MissingDevices missing);

    MediaSessionSupport& support_;
    MediaSendPath& send_;
    MediaSession::MissingDevices missing_;
    std::function<void(MediaSession::MissingDevices)> listener_;
    QTimer retry_;
    // The far end's audio was seen arriving while no output plays it.
    bool unheardLogged_ = false;
};
