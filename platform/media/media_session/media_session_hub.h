#pragma once

#include "platform/core/media_config.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;

struct MediaSessionParts;

// Shared between the session's parts (Qt thread) and GStreamer's threads.
// The parts pointer is only touched on the Qt thread; the counters are
// atomic.
class MediaSessionHub : public QObject {
public:
    // A hub for a new session, its element names made unique in the
    // process; freed on the Qt thread once nothing holds it.
    static std::shared_ptr<MediaSessionHub> create(const MediaConfig& config);

    MediaSessionParts* parts = nullptr;
    std::atomic<quint64> packets{0};
    std::atomic<qint64> lastPacketMs{-1};
    std::atomic<double> receivedLevel{0.0};
    std::atomic<double> sentLevel{0.0};
    // Set at construction, read on streaming threads. The element names are
    // compared on every level message, so they stay in the bytes GStreamer
    // uses.
    QByteArray recvLevelName;
    QByteArray sendLevelName;
    QByteArray dtmfDepayName;
    bool testMode = false;
    QString outputDeviceId;
    QByteArray probeName;
    // The device elements are found by these names in bus messages.
    QByteArray captureName;
    QByteArray playoutName;
    // The capture rate: webrtcdsp refuses an echo probe at another rate.
    int captureRate = 16000;

    // The playout chain, set up and changed on the streaming thread of the
    // peer's audio: webrtcbin's pad that carries it, the queue behind that
    // pad, the element that feeds the output, and the output. An output
    // handed over in pendingPlayout takes the place of the current one at
    // the next buffer; while playoutBroken (the output failed) the peer's
    // audio is dropped before the queue, so the failure never reaches
    // webrtcbin.
    QMutex playMutex;
    GstPad* audioPad = nullptr;
    GstElement* playQueue = nullptr;
    GstElement* playFeed = nullptr;
    GstElement* playSink = nullptr;
    GstElement* pendingPlayout = nullptr;
    std::atomic<bool> playoutBroken{false};

    ~MediaSessionHub() override;

    // Hands `output` (a reference it takes) to the streaming thread.
    void handOverPlayout(GstElement* output);

    // A monotonic clock in milliseconds, shared by every session.
    static qint64 nowMs();

    // Runs `fn` on the Qt thread while the session is alive.
    void post(std::function<void(MediaSessionParts&)> fn);
};
