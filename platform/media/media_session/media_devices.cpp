#include "platform/media/media_session/media_devices.h"

#include "platform/media/audio_device_monitor.h"
#include "platform/media/media_session/media_gst.h"
#include "platform/media/media_session/media_send_path.h"
#include "platform/media/media_session/media_session_hub.h"
#include "platform/media/media_session/media_session_support.h"
#include "platform/media/media_session_impl.h"

#include <QDebug>

#include <gst/gst.h>

using MediaGst::make;
using MediaGst::owned;

namespace {

// What is sent when no microphone opens: live silence.
GstElement* silentSource()
{
    GstElement* source = owned(make("audiotestsrc"));
    g_object_set(source, "is-live", TRUE, "wave", 4 /* silence */, "samplesperbuffer", 320, nullptr);
    return source;
}

// A capture device that stops (unplugged, its server gone) ends its stream;
// that end must not reach webrtcbin, which would end the call's sending.
GstPadProbeReturn dropEndOfStream(GstPad*, GstPadProbeInfo* info, gpointer)
{
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    return event && GST_EVENT_TYPE(event) == GST_EVENT_EOS ? GST_PAD_PROBE_DROP : GST_PAD_PROBE_OK;
}

}  // namespace

MediaDevices::MediaDevices(MediaSessionSupport& support, MediaSendPath& send) : support_(support), send_(send)
{
    retry_.setInterval(MediaSessionImpl::kDeviceRetryMs);
    QObject::connect(&retry_, &QTimer::timeout, support_.owner, [this] { retryMissingDevices(); });
}

GstElement* MediaDevices::nullOutput()
{
    GstElement* sink = owned(make("fakesink"));
    g_object_set(sink, "sync", TRUE, nullptr);
    return sink;
}

void MediaDevices::nameCapture(GstElement* element, const QByteArray& name)
{
    gst_element_set_name(element, name.constData());
    GstPad* pad = gst_element_get_static_pad(element, "src");
    if (pad) {
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, dropEndOfStream, nullptr, nullptr);
        gst_object_unref(pad);
    }
}

GstElement* MediaDevices::openCapture(bool* missing)
{
    const MediaConfig& config = support_.config;
    GstElement* source = nullptr;
    *missing = false;
    if (config.testMode) {
        source = owned(make("audiotestsrc"));
        g_object_set(source, "is-live", TRUE, "freq", config.testToneHz, "volume", 0.4, nullptr);
        g_object_set(source, "samplesperbuffer", 320, nullptr);
    } else {
        source = AudioDeviceMonitor::instance().openElement(AudioDevice::Kind::Input, config.inputDeviceId);
        if (!source) {
            qWarning() << "[Media] the microphone cannot be opened; sending silence until it can";
            *missing = true;
            source = silentSource();
        }
    }
    if (source) nameCapture(source, support_.hub->captureName);
    return source;
}

void MediaDevices::onCaptureLost()
{
    if (support_.disposed || support_.config.testMode || missing_.input || !send_.hasSource()) return;
    qWarning() << "[Media] the microphone stopped; sending silence until it is back";
    send_.replaceSource(silentSource());
    MediaSession::MissingDevices missing = missing_;
    missing.input = true;
    setMissing(missing);
}

void MediaDevices::onPlayoutLost()
{
    if (support_.disposed || support_.config.testMode || missing_.output) return;
    qWarning() << "[Media] the audio output stopped; the call goes on without playout until it is back";
    support_.hub->handOverPlayout(nullOutput());
    MediaSession::MissingDevices missing = missing_;
    missing.output = true;
    setMissing(missing);
}

void MediaDevices::onOutputMissingAtStart()
{
    MediaSession::MissingDevices missing = missing_;
    missing.output = true;
    setMissing(missing);
}

void MediaDevices::setInputMissing(bool inputMissing)
{
    if (inputMissing == missing_.input) return;
    MediaSession::MissingDevices missing = missing_;
    missing.input = inputMissing;
    setMissing(missing);
}

void MediaDevices::retryMissingDevices()
{
    if (support_.disposed) return;
    MediaSession::MissingDevices missing = missing_;
    if (missing.input && send_.hasSource()) {
        if (GstElement* device =
                AudioDeviceMonitor::instance().openElement(AudioDevice::Kind::Input, support_.config.inputDeviceId)) {
            qInfo() << "[Media] the microphone is back";
            send_.replaceSource(device);
            missing.input = false;
        }
    }
    if (missing.output) {
        if (GstElement* device =
                AudioDeviceMonitor::instance().openElement(AudioDevice::Kind::Output, support_.config.outputDeviceId)) {
            qInfo() << "[Media] the audio output is back";
            // Taken at the next buffer of the peer's audio.
            support_.hub->handOverPlayout(device);
            missing.output = false;
        }
    }
    setMissing(missing);
}

void MediaDevices::setMissing(MediaSession::MissingDevices missing)
{
    if (missing.output != missing_.output) unheardLogged_ = false;
    if (missing.input || missing.output) {
        if (!retry_.isActive()) retry_.start();
    } else {
        retry_.stop();
    }
    if (missing == missing_) return;
    missing_ = missing;
    if (!listener_) return;
    // A copy: the listener may end the call and dispose of the session.
    const auto listener = listener_;
    listener(missing);
}

void MediaDevices::setListener(std::function<void(MediaSession::MissingDevices)> listener)
{
    listener_ = std::move(listener);
}

void MediaDevices::noteUnheardAudio()
{
    if (missing_.output && !unheardLogged_ && support_.hub->receivedLevel.load() > 0.02) {
        unheardLogged_ = true;
        qInfo().noquote() << QStringLiteral("[Media] the far end's audio arrives (level %1); no audio output plays it")
                                 .arg(support_.hub->receivedLevel.load(), 0, 'f', 2);
    }
}

void MediaDevices::stop()
{
    retry_.stop();
    listener_ = nullptr;
}
