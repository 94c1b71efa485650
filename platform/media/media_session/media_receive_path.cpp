#include "platform/media/media_session/media_receive_path.h"

#include "platform/media/audio_device_monitor.h"
#include "platform/media/media_session/media_devices.h"
#include "platform/media/media_session/media_gst.h"
#include "platform/media/media_session/media_session_hub.h"
#include "platform/media/media_session/media_session_parts.h"

#include <QDebug>
#include <QList>
#include <QMutexLocker>
#include <QString>

#include <gst/gst.h>

#include <utility>

using MediaGst::linkAll;
using MediaGst::make;

namespace {

// Puts `next` (a reference it takes) in the place of the current output.
// Runs on the streaming thread, inside the probe of webrtcbin's audio pad, so
// no buffer is on its way through the chain. The queue starts afresh (an
// output that failed has stopped it) and the pad is linked to it again, so
// the stream's events reach it before the next buffer.
void swapPlayout(MediaSessionHub* hub, GstElement* next)
{
    GstElement* bin = GST_ELEMENT(gst_element_get_parent(hub->playQueue));
    if (!bin) {
        gst_object_unref(next);
        return;
    }
    GstElement* old = hub->playSink;
    gst_element_set_state(old, GST_STATE_NULL);
    gst_element_set_state(hub->playQueue, GST_STATE_READY);
    gst_element_unlink(hub->playFeed, old);
    gst_bin_remove(GST_BIN(bin), old);
    gst_element_set_name(next, hub->playoutName.constData());
    gst_bin_add(GST_BIN(bin), next);
    gst_object_unref(next);
    if (!gst_element_link(hub->playFeed, next)) qWarning() << "[Media] cannot link the new audio output";
    GstPad* queueSink = gst_element_get_static_pad(hub->playQueue, "sink");
    gst_pad_unlink(hub->audioPad, queueSink);
    gst_pad_link(hub->audioPad, queueSink);
    gst_object_unref(queueSink);
    gst_element_sync_state_with_parent(next);
    gst_element_sync_state_with_parent(hub->playQueue);
    hub->playSink = next;
    hub->playoutBroken = false;
    gst_object_unref(bin);
}

GstPadProbeReturn countRtp(GstPad* pad, GstPadProbeInfo* info, gpointer data)
{
    auto* hub = static_cast<MediaSessionHub*>(data);
    guint count = 1;
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER_LIST)
        count = gst_buffer_list_length(GST_PAD_PROBE_INFO_BUFFER_LIST(info));
    hub->packets += count;
    hub->lastPacketMs = MediaSessionHub::nowMs();
    if (pad != hub->audioPad) return GST_PAD_PROBE_OK;
    GstElement* next = nullptr;
    {
        QMutexLocker lock(&hub->playMutex);
        std::swap(next, hub->pendingPlayout);
    }
    if (next) {
        swapPlayout(hub, next);
        // This buffer would reach the queue before the stream's events.
        return GST_PAD_PROBE_DROP;
    }
    return hub->playoutBroken ? GST_PAD_PROBE_DROP : GST_PAD_PROBE_OK;
}

// A remote stream appeared on webrtcbin: decode and play it (or meter it in
// test mode), or read RFC 4733 events from it. Runs on a streaming thread.
void onPadAdded(GstElement* webrtc, GstPad* pad, gpointer data)
{
    auto* hub = static_cast<MediaSessionHub*>(data);
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps) caps = gst_pad_query_caps(pad, nullptr);
    const GstStructure* s = caps ? gst_caps_get_structure(caps, 0) : nullptr;
    const QString name = s && gst_structure_get_string(s, "encoding-name")
                             ? QString::fromUtf8(gst_structure_get_string(s, "encoding-name")).toUpper()
                             : QString();
    if (caps) gst_caps_unref(caps);
    qDebug().noquote() << "[Media] remote stream" << name;
    GstElement* bin = GST_ELEMENT(gst_element_get_parent(webrtc));
    if (!bin) return;

    gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST), countRtp, hub,
                      nullptr);

    QList<GstElement*> added;  // elements this function adds to the bin
    QList<GstElement*> chain;  // the whole chain to link, in order
    added << make("queue");
    bool audio = true;
    if (name == QLatin1String("TELEPHONE-EVENT")) {
        added << make("rtpdtmfdepay", hub->dtmfDepayName) << make("fakesink");
        audio = false;
    } else if (name == QLatin1String("OPUS")) {
        added << make("rtpopusdepay") << make("opusdec");
    } else if (name == QLatin1String("G722")) {
        added << make("rtpg722depay") << make("avdec_g722");
    } else if (name == QLatin1String("PCMU")) {
        added << make("rtppcmudepay") << make("mulawdec");
    } else if (name == QLatin1String("PCMA")) {
        added << make("rtppcmadepay") << make("alawdec");
    } else {
        qWarning().noquote() << "[Media] unexpected remote stream" << name << "- discarded";
        added << make("fakesink");
        audio = false;
    }
    chain = added;
    GstElement* probe = nullptr;
    if (audio) {
        GstElement* level = make("level", hub->recvLevelName);
        g_object_set(level, "interval", guint64(100 * GST_MSECOND), "post-messages", TRUE, nullptr);
        GstElement* sink = nullptr;
        bool outputMissing = false;
        if (hub->testMode) {
            sink = MediaDevices::nullOutput();
        } else {
            sink = AudioDeviceMonitor::instance().openElement(AudioDevice::Kind::Output, hub->outputDeviceId);
            outputMissing = !sink;
            if (outputMissing) {
                qWarning() << "[Media] the audio output cannot be opened; the call goes on without playout";
                sink = MediaDevices::nullOutput();
            }
        }
        gst_element_set_name(sink, hub->playoutName.constData());
        GstElement* convert1 = make("audioconvert");
        GstElement* resample1 = make("audioresample");
        GstElement* convert2 = make("audioconvert");
        GstElement* resample2 = make("audioresample");
        // The echo probe sees the peer's audio at the capture's rate, which
        // webrtcdsp requires (the decoders give 48000 Hz for Opus).
        GstElement* probeCaps = make("capsfilter");
        GstCaps* pc = gst_caps_new_simple("audio/x-raw", "rate", G_TYPE_INT, hub->captureRate, "channels", G_TYPE_INT, 1,
                                          nullptr);
        g_object_set(probeCaps, "caps", pc, nullptr);
        gst_caps_unref(pc);
        added << convert1 << resample1 << probeCaps << level << convert2 << resample2 << sink;
        {
            QMutexLocker lock(&hub->playMutex);
            hub->audioPad = pad;
            hub->playQueue = added.first();
            hub->playFeed = resample2;
            hub->playSink = sink;
        }
        if (outputMissing) {
            hub->post([](MediaSessionParts& p) { p.devices.onOutputMissingAtStart(); });
        }
        chain << convert1 << resample1 << probeCaps << level;
        // The echo probe was added with the pipeline (webrtcdsp looks it up by
        // name when it starts); here it is only linked in.
        probe = gst_bin_get_by_name(GST_BIN(bin), hub->probeName.constData());
        if (probe) chain << probe;
        chain << convert2 << resample2 << sink;
    }
    for (GstElement* e : added) gst_bin_add(GST_BIN(bin), e);
    // The output is the one element not made floating here: the bin holds it now.
    if (audio) gst_object_unref(added.last());
    GstPad* sinkPad = gst_element_get_static_pad(chain.first(), "sink");
    const bool ok = gst_pad_link(pad, sinkPad) == GST_PAD_LINK_OK && linkAll(chain);
    gst_object_unref(sinkPad);
    for (GstElement* e : chain) gst_element_sync_state_with_parent(e);
    if (probe) gst_object_unref(probe);
    if (!ok) qWarning().noquote() << "[Media] cannot take the remote stream" << name;
    gst_object_unref(bin);
}

}  // namespace

void MediaReceivePath::connect(GstElement* webrtc, MediaSessionHub* hub)
{
    g_signal_connect(webrtc, "pad-added", G_CALLBACK(onPadAdded), hub);
}

void MediaReceivePath::setDtmfListener(std::function<void(QChar)> listener)
{
    dtmfListener_ = std::move(listener);
}

void MediaReceivePath::onDtmf(QChar tone)
{
    if (!dtmfListener_ || tone.isNull()) return;
    // A copy: the listener may dispose of the session, which drops it.
    const auto listener = dtmfListener_;
    listener(tone);
}

void MediaReceivePath::stop()
{
    dtmfListener_ = nullptr;
}
