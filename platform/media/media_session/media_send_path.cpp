/*
 * Carries captured audio to webrtcbin through a GStreamer chain that is rebuilt when the codec or
 * payload type changes. use() drives it: teardown() removes the old chain, build() makes and
 * starts the new one, and link() waits for webrtcbin's sink pad before the valve may open. Mute
 * and hold act on one volume element, while tones wait in a queue that timers work off one by one.
 * The pipeline and webrtcbin in support_ have to exist before use() is called.
 */
#include "platform/media/media_session/media_send_path.h"

#include "platform/media/media_session/media_devices.h"
#include "platform/media/media_session/media_gst.h"
#include "platform/media/media_session/media_sdp.h"
#include "platform/media/media_session/media_session_hub.h"
#include "platform/media/media_session/media_session_support.h"

#include <QDebug>
#include <QTimer>

#include <gst/gst.h>

#include <algorithm>
#include <utility>

using MediaGst::linkAll;
using MediaGst::make;

namespace {

// rtpdtmfsrc reads its events from its own source pad.
void sendDtmfEvent(GstElement* source, GstStructure* structure)
{
    // The pad reference is ours to release; the event takes over the structure and the send takes
    // over the event, so callers free neither.
    GstPad* pad = gst_element_get_static_pad(source, "src");
    gst_pad_send_event(pad, gst_event_new_custom(GST_EVENT_CUSTOM_UPSTREAM, structure));
    gst_object_unref(pad);
}

}  // namespace

MediaSendPath::MediaSendPath(MediaSessionSupport& support, MediaDevices& devices)
    : support_(support), devices_(devices)
{
}

// With the same codec and payload type nothing is rebuilt, and only the valve and the silence are
// brought up to date. If an element was missing, codec_ stays empty, so the next call tries to
// build again.
void MediaSendPath::use(const QString& codec, int pt, int clockRate, int dtmfPt)
{
    if (codec != codec_ || pt != pt_) {
        teardown();
        QString error;
        if (!build(codec, pt, clockRate, dtmfPt, &error)) qWarning().noquote() << "[Media]" << error;
    }
    // Without webrtcbin's pad the valve has to stay shut; link() sets it once the pad is there.
    if (valve_ && webrtcSinkPad_) g_object_set(valve_, "drop", sending_ ? FALSE : TRUE, nullptr);
    applySilence();
}

// Makes the elements first and adds them to the pipeline only when the required ones exist, so a
// missing element leaves the pipeline as it was. After a failed link the elements stay in the bin
// and in elements_, where teardown() finds them.
bool MediaSendPath::build(const QString& codec, int pt, int clockRate, int dtmfPt, QString* error)
{
    const MediaConfig& config = support_.config;
    bool inputMissing = false;
    GstElement* source = devices_.openCapture(&inputMissing);
    GstElement* convert = make("audioconvert");
    GstElement* resample = make("audioresample");
    GstElement* captureCaps = make("capsfilter");
    // Only a configured 8000 is kept; 44100, for example, gives 16000. The hub derives captureRate
    // by the same rule, and the two must agree for the echo probe.
    GstCaps* cc = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate", G_TYPE_INT,
                                      config.sampleRate == 8000 ? 8000 : 16000, "channels", G_TYPE_INT, 1, nullptr);
    g_object_set(captureCaps, "caps", cc, nullptr);
    gst_caps_unref(cc);
    GstElement* dsp = make("webrtcdsp");
    if (dsp) {
        const gboolean real = config.testMode ? FALSE : TRUE;
        g_object_set(dsp, "probe", support_.hub->probeName.constData(), "echo-cancel", real, "noise-suppression",
                     real, "gain-control", real, nullptr);
    }
    GstElement* level = make("level", support_.hub->sendLevelName);
    g_object_set(level, "interval", guint64(100 * GST_MSECOND), "post-messages", TRUE, nullptr);
    GstElement* volume = make("volume");
    // A path rebuilt during mute or hold starts out silent, so no voice slips through before
    // applySilence() runs.
    g_object_set(volume, "mute", (muted_ || held_) ? TRUE : FALSE, nullptr);
    GstElement* convert2 = make("audioconvert");
    GstElement* resample2 = make("audioresample");
    GstElement* encCaps = make("capsfilter");
    GstElement* encoder = nullptr;
    GstElement* payloader = nullptr;
    // This is the sample rate the encoder is fed, not the RTP clock rate: G722 takes 16000 samples
    // a second here although its RTP clock runs at 8000. A codec name that matches no branch is
    // encoded as A-law.
    int encRate = 8000;
    if (codec == QLatin1String("OPUS")) {
        encoder = make("opusenc");
        payloader = make("rtpopuspay");
        encRate = 48000;
    } else if (codec == QLatin1String("G722")) {
        encoder = make("avenc_g722");
        payloader = make("rtpg722pay");
        encRate = 16000;
    } else if (codec == QLatin1String("PCMU")) {
        encoder = make("mulawenc");
        payloader = make("rtppcmupay");
    } else {
        encoder = make("alawenc");
        payloader = make("rtppcmapay");
    }
    GstCaps* ec = gst_caps_new_simple("audio/x-raw", "rate", G_TYPE_INT, encRate, "channels", G_TYPE_INT, 1, nullptr);
    g_object_set(encCaps, "caps", ec, nullptr);
    gst_caps_unref(ec);
    GstElement* mux = make("rtpdtmfmux");
    GstElement* valve = make("valve");
    dtmfSrc_ = dtmfPt >= 0 ? make("rtpdtmfsrc") : nullptr;

    QList<GstElement*> all{source, convert, resample, captureCaps, dsp, level, volume, convert2, resample2, encCaps,
                           encoder, payloader, mux, valve};
    // Nothing is in the bin yet, so what was made has to be released here. A missing rtpdtmfsrc is
    // not in this list: the audio path is then built without tones.
    for (GstElement* e : all) {
        if (!e) {
            for (GstElement* x : all)
                if (x) gst_object_unref(x);
            if (dtmfSrc_) gst_object_unref(dtmfSrc_);
            dtmfSrc_ = nullptr;
            *error = QStringLiteral("a GStreamer element for %1 is missing").arg(codec);
            return false;
        }
    }
    g_object_set(payloader, "pt", guint(pt), nullptr);
    if (dtmfSrc_) {
        g_object_set(dtmfSrc_, "pt", guint(dtmfPt), "clock-rate", guint(clockRate), nullptr);
        all << dtmfSrc_;
    }
    for (GstElement* e : all) gst_bin_add(GST_BIN(support_.pipeline), e);
    // The bin holds the capture element now (openCapture's reference is ours).
    gst_object_unref(source);
    elements_ = all;
    source_ = source;
    convert_ = convert;
    devices_.setInputMissing(inputMissing);

    bool ok = linkAll({source, convert, resample, captureCaps, dsp, level, volume, convert2, resample2, encCaps, encoder,
                       payloader});
    ok = ok && gst_element_link_pads(payloader, "src", mux, "sink_%u");
    // On a priority pad the tone wins: the mux holds back the audio packets for as long as the
    // tone's packets last.
    if (dtmfSrc_) ok = ok && gst_element_link_pads(dtmfSrc_, "src", mux, "priority_sink_%u");
    ok = ok && gst_element_link(mux, valve);
    // Nothing leaves the valve until it is linked to webrtcbin (a live source
    // into an unlinked pad would stop with not-linked).
    g_object_set(valve, "drop", TRUE, nullptr);
    volume_ = volume;
    valve_ = valve;
    codec_ = codec;
    pt_ = pt;
    // Start from the valve back to the source: a live source started before
    // the elements after it pushes into an inactive pad, gets "flushing" and
    // stops its task for good, without an error (the far end hears nothing).
    QList<GstElement*> startOrder{valve, mux, payloader, encoder, encCaps, resample2, convert2, volume, level,
                                  dsp, captureCaps, resample, convert, source};
    if (dtmfSrc_) startOrder << dtmfSrc_;
    // Elements added to a running pipeline do not take on its state by themselves.
    for (GstElement* e : startOrder) gst_element_sync_state_with_parent(e);
    if (!ok) *error = QStringLiteral("cannot build the %1 sending path").arg(codec);
    else link(0);
    return ok;
}

// webrtcbin adds the transceiver's sink pad itself once a description that
// sends has been applied, sometimes only after the description's promise
// was answered; until it is there, linking is retried. Requesting a pad by
// name instead would create a second, unnegotiated transceiver.
void MediaSendPath::link(int attempt)
{
    // A retry timer can fire after disposal, after a teardown or after another attempt found the
    // pad; in these cases it ends here.
    if (support_.disposed || !valve_ || webrtcSinkPad_) return;
    GstIterator* pads = gst_element_iterate_sink_pads(support_.webrtc);
    GValue item = G_VALUE_INIT;
    // The value gives up its reference at each reset, so the chosen pad needs one of its own. A
    // pad list that changes during the walk also ends the loop, and the retry looks again.
    while (!webrtcSinkPad_ && gst_iterator_next(pads, &item) == GST_ITERATOR_OK) {
        auto* pad = GST_PAD(g_value_get_object(&item));
        if (!gst_pad_is_linked(pad)) webrtcSinkPad_ = GST_PAD(gst_object_ref(pad));
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(pads);
    if (!webrtcSinkPad_) {
        // Attempts 0 to 99 each wait 20 ms, so the search gives up after about two seconds.
        if (attempt >= 100) {
            qWarning() << "[Media] webrtcbin offered no pad to send on; the call is one-way";
            return;
        }
        QTimer::singleShot(20, support_.owner, [this, attempt] { link(attempt + 1); });
        return;
    }
    GstPad* valveSrc = gst_element_get_static_pad(valve_, "src");
    if (gst_pad_link(valveSrc, webrtcSinkPad_) != GST_PAD_LINK_OK) qWarning() << "[Media] cannot link the sending path";
    gst_object_unref(valveSrc);
    // sending_ may have changed while the pad was awaited, so its present value decides.
    g_object_set(valve_, "drop", sending_ ? FALSE : TRUE, nullptr);
}

// Elements must reach the NULL state before they are freed, and removal from the bin drops the
// reference that keeps them alive. Removal also unlinks the valve from webrtcbin's pad, so link()
// can find that pad free again. Mute, hold and sending_ survive for the next build.
void MediaSendPath::teardown()
{
    if (elements_.isEmpty()) return;
    for (GstElement* e : std::as_const(elements_)) {
        gst_element_set_state(e, GST_STATE_NULL);
        gst_bin_remove(GST_BIN(support_.pipeline), e);
    }
    elements_.clear();
    if (webrtcSinkPad_) {
        gst_object_unref(webrtcSinkPad_);
        webrtcSinkPad_ = nullptr;
    }
    volume_ = valve_ = dtmfSrc_ = nullptr;
    source_ = convert_ = nullptr;
    codec_.clear();
    pt_ = -1;
}

// The elements after the capture element take the new stream's format as it
// comes.
void MediaSendPath::replaceSource(GstElement* source)
{
    if (!source_ || !convert_ || !support_.pipeline) {
        gst_object_unref(source);
        return;
    }
    GstElement* old = source_;
    // The old source is stopped before it is unlinked; a running one would push into an unlinked
    // pad and fail with not-linked.
    gst_element_set_state(old, GST_STATE_NULL);
    gst_element_unlink(old, convert_);
    // elements_ holds plain pointers, so the old one must leave the list before the bin frees it.
    elements_.removeOne(old);
    gst_bin_remove(GST_BIN(support_.pipeline), old);
    // The old element has left the bin by now, which matters because a bin refuses two children
    // with the same name.
    MediaDevices::nameCapture(source, support_.hub->captureName);
    gst_bin_add(GST_BIN(support_.pipeline), source);
    gst_object_unref(source);
    if (!gst_element_link(source, convert_)) qWarning() << "[Media] cannot link the new capture element";
    elements_.prepend(source);
    source_ = source;
    // Started last, so that its first buffer finds the link in place.
    gst_element_sync_state_with_parent(source);
}

void MediaSendPath::setMuted(bool muted)
{
    muted_ = muted;
    applySilence();
}

// A held call goes on sending, but silence: the held peer's media path, its
// RTP timeouts and the relay's permissions stay as they are, and the user's
// voice never reaches a call that is not the current one.
void MediaSendPath::applySilence()
{
    if (volume_) g_object_set(volume_, "mute", (muted_ || held_) ? TRUE : FALSE, nullptr);
}

// A character that is no DTMF tone is dropped. Durations are held to 40..2000 ms: 10 becomes 40
// and 5000 becomes 2000.
void MediaSendPath::sendDtmf(QChar tone, int durationMs)
{
    const int event = MediaSdp::dtmfEvent(tone);
    if (event < 0 || support_.disposed) return;
    dtmfQueue_.append({event, std::clamp(durationMs, 40, 2000)});
    if (!dtmfBusy_) runNextDtmf();
}

// Plays the first tone and calls itself again after the gap, with dtmfBusy_ set throughout, so
// that sendDtmf() never starts a second chain. Two tones of 100 ms start about 160 ms apart.
void MediaSendPath::runNextDtmf()
{
    if (dtmfQueue_.isEmpty() || support_.disposed) {
        dtmfBusy_ = false;
        return;
    }
    const DtmfTone tone = dtmfQueue_.takeFirst();
    if (!dtmfSrc_) {
        qWarning() << "[Media] the peer did not accept telephone-event; DTMF not sent";
        dtmfQueue_.clear();
        dtmfBusy_ = false;
        return;
    }
    dtmfBusy_ = true;
    GstStructure* start = gst_structure_new("dtmf-event", "type", G_TYPE_INT, 1, "number", G_TYPE_INT, tone.event,
                                            "volume", G_TYPE_INT, 10, "start", G_TYPE_BOOLEAN, TRUE, nullptr);
    sendDtmfEvent(dtmfSrc_, start);
    QTimer::singleShot(tone.durationMs, support_.owner, [this] {
        // The path may have been torn down or forgotten while the tone was playing.
        if (dtmfSrc_) {
            GstStructure* stop = gst_structure_new("dtmf-event", "type", G_TYPE_INT, 1, "start", G_TYPE_BOOLEAN, FALSE,
                                                   nullptr);
            sendDtmfEvent(dtmfSrc_, stop);
        }
        // A short gap between tones.
        QTimer::singleShot(60, support_.owner, [this] { runNextDtmf(); });
    });
}

// A tone already playing is not cut short: its timer still ends it while the source exists, and
// runNextDtmf() then finds the queue empty and clears dtmfBusy_.
void MediaSendPath::stopDtmf()
{
    dtmfQueue_.clear();
}

// Unlike teardown(), this leaves the elements to the pipeline and gives back only the pad
// reference held here. Late timers then find null pointers; codec() keeps its last answer.
void MediaSendPath::forget()
{
    if (webrtcSinkPad_) {
        gst_object_unref(webrtcSinkPad_);
        webrtcSinkPad_ = nullptr;
    }
    elements_.clear();
    volume_ = valve_ = dtmfSrc_ = nullptr;
    source_ = convert_ = nullptr;
}
