/*
 * Lets GStreamer's threads reach a session's parts on the Qt thread, under element names numbered
 * per session. Callbacks can hold the hub longer than the parts live. That is why post() tests the
 * parts pointer when the queued call runs, not when it is queued.
 */
#include "platform/media/media_session/media_session_hub.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QMutexLocker>

#include <gst/gst.h>

namespace {

std::atomic<int> g_sessionSerial{0};

}  // namespace

std::shared_ptr<MediaSessionHub> MediaSessionHub::create(const MediaConfig& config)
{
    const int serial = ++g_sessionSerial;
    // The last reference may be dropped on a streaming thread; deleteLater() leaves the
    // destruction to the hub's own thread.
    auto hub = std::shared_ptr<MediaSessionHub>(new MediaSessionHub, [](MediaSessionHub* h) { h->deleteLater(); });
    hub->testMode = config.testMode;
    hub->captureRate = config.sampleRate == 8000 ? 8000 : 16000;
    hub->outputDeviceId = config.outputDeviceId;
    const QByteArray suffix = QByteArray::number(serial);
    hub->recvLevelName = "recv_level_" + suffix;
    hub->sendLevelName = "send_level_" + suffix;
    hub->dtmfDepayName = "dtmf_depay_" + suffix;
    hub->probeName = "echo_probe_" + suffix;
    hub->captureName = "capture_" + suffix;
    hub->playoutName = "playout_" + suffix;
    return hub;
}

MediaSessionHub::~MediaSessionHub()
{
    if (pendingPlayout) gst_object_unref(pendingPlayout);
}

// An output still waiting is released when a newer one arrives, so the latest wins.
void MediaSessionHub::handOverPlayout(GstElement* output)
{
    QMutexLocker lock(&playMutex);
    if (pendingPlayout) gst_object_unref(pendingPlayout);
    pendingPlayout = output;
}

qint64 MediaSessionHub::nowMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

void MediaSessionHub::post(std::function<void(MediaSessionParts&)> fn)
{
    QMetaObject::invokeMethod(
        this, [this, fn = std::move(fn)] {
            if (parts) fn(*parts);
        },
        Qt::QueuedConnection);
}
