#include "platform/media/audio_test_pipeline.h"

#include "platform/media/audio_device_monitor.h"
#include "platform/media/gst_runtime.h"

#include <QDebug>

#include <gst/gst.h>

#include <algorithm>
#include <cmath>

namespace {

GstBusSyncReply onTestBusMessage(GstBus*, GstMessage* message, gpointer data)
{
    auto* rms = static_cast<std::atomic<double>*>(data);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ELEMENT) {
        const GstStructure* s = gst_message_get_structure(message);
        if (s && gst_structure_has_name(s, "level") && gst_structure_has_field(s, "rms"))
            rms->store(GstRuntime::levelRms(s));
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        qWarning().noquote() << "[AudioTest] pipeline error:" << (error ? error->message : "");
        if (error) g_error_free(error);
    }
    gst_message_unref(message);
    return GST_BUS_DROP;
}

}  // namespace

AudioTestPipeline::AudioTestPipeline(QObject* parent) : QObject(parent)
{
    GstRuntime::ensureInitialised();
    poll_.setInterval(150);
    connect(&poll_, &QTimer::timeout, this, [this] {
        if (!rms_) return;
        level_ = displayLevel(rms_->load());
        emit levelChanged(level_);
    });
}

AudioTestPipeline::~AudioTestPipeline()
{
    stop();
}

double AudioTestPipeline::displayLevel(double rms)
{
    if (!std::isfinite(rms)) return 0.0;
    return std::clamp(rms * 3.0, 0.0, 1.0);
}

bool AudioTestPipeline::start(Mode mode, const Options& options, QString* error)
{
    stop();
    auto fail = [&](const QString& text) {
        qWarning().noquote() << "[AudioTest] start error:" << text;
        if (error) *error = text;
        stop();
        return false;
    };
    pipeline_ = gst_pipeline_new("audio-test");
    rms_ = std::make_shared<std::atomic<double>>(0.0);

    GstElement* source = nullptr;
    if (options.testMode) {
        source = gst_element_factory_make("audiotestsrc", nullptr);
        if (source)
            g_object_set(source, "is-live", TRUE, "freq", options.testToneHz, "volume", options.testToneVolume, nullptr);
    } else {
        source = AudioDeviceMonitor::instance().createElement(AudioDevice::Kind::Input, options.inputDeviceId);
    }
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    GstElement* caps = gst_element_factory_make("capsfilter", nullptr);
    GstElement* dsp = gst_element_factory_make("webrtcdsp", nullptr);
    GstElement* level = gst_element_factory_make("level", nullptr);
    GstElement* convert2 = gst_element_factory_make("audioconvert", nullptr);
    GstElement* resample2 = gst_element_factory_make("audioresample", nullptr);
    GstElement* probe = gst_element_factory_make("webrtcechoprobe", nullptr);
    GstElement* sink = nullptr;
    if (mode == Mode::Listen && !options.testMode) {
        sink = AudioDeviceMonitor::instance().createElement(AudioDevice::Kind::Output, options.outputDeviceId);
    } else {
        sink = gst_element_factory_make("fakesink", nullptr);
        if (sink) g_object_set(sink, "sync", TRUE, nullptr);
    }
    GstElement* all[] = {source, convert, resample, caps, dsp, level, convert2, resample2, probe, sink};
    for (GstElement* e : all) {
        if (!e) {
            for (GstElement* x : all)
                if (x) gst_object_unref(x);
            return fail(QStringLiteral("audio elements are missing"));
        }
    }
    GstCaps* c = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate", G_TYPE_INT, 16000,
                                     "channels", G_TYPE_INT, 1, nullptr);
    g_object_set(caps, "caps", c, nullptr);
    gst_caps_unref(c);
    // The echo canceller hears what is played back; with nothing played
    // (microphone mode) the probe simply stays silent.
    g_object_set(dsp, "probe", GST_OBJECT_NAME(probe), "echo-cancel", options.testMode ? FALSE : TRUE,
                 "noise-suppression", options.testMode ? FALSE : TRUE, "gain-control", options.testMode ? FALSE : TRUE,
                 nullptr);
    g_object_set(level, "interval", guint64(150 * GST_MSECOND), "post-messages", TRUE, nullptr);
    for (GstElement* e : all) gst_bin_add(GST_BIN(pipeline_), e);
    bool linked = true;
    for (size_t i = 0; i + 1 < std::size(all); ++i) linked = linked && gst_element_link(all[i], all[i + 1]);
    if (!linked) return fail(QStringLiteral("cannot link the audio test"));

    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline_));
    gst_bus_set_sync_handler(bus, onTestBusMessage, rms_.get(), nullptr);
    gst_object_unref(bus);
    if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return fail(QStringLiteral("the audio device could not be opened"));
    poll_.start();
    qDebug().noquote() << "[AudioTest] started" << (mode == Mode::Listen ? "AudioTestMode.listen" : "AudioTestMode.microphone");
    return true;
}

void AudioTestPipeline::stop()
{
    poll_.stop();
    const bool wasRunning = pipeline_ != nullptr;
    if (pipeline_) {
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline_));
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(pipeline_);
        pipeline_ = nullptr;
    }
    rms_.reset();
    if (level_ != 0.0) {
        level_ = 0.0;
        emit levelChanged(level_);
    }
    if (wasRunning) qDebug() << "[AudioTest] stopped";
}
