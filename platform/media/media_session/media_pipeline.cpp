/*
 * Builds the GStreamer pipeline around webrtcbin on first use, steers the codec order of an
 * answer, and takes the pipeline down again. ensure() comes first: preferOfferOrder() works on the
 * transceiver that ensure() added. Pipeline and webrtcbin pointers live in the shared support
 * struct, so a null pipeline there means none is built. Bus messages are handled on the thread
 * that posts them; levels go straight into the hub, while DTMF tones and device losses are posted
 * to the session's parts.
 */
#include "platform/media/media_session/media_pipeline.h"

#include "platform/media/gst_runtime.h"
#include "platform/media/media_session/media_gst.h"
#include "platform/media/media_session/media_ice.h"
#include "platform/media/media_session/media_receive_path.h"
#include "platform/media/media_session/media_sdp.h"
#include "platform/media/media_session/media_send_path.h"
#include "platform/media/media_session/media_session_hub.h"
#include "platform/media/media_session/media_session_parts.h"
#include "platform/media/media_session/media_session_support.h"

#include <QDebug>
#include <QStringList>

#include <gst/gst.h>
#include <gst/webrtc/webrtc.h>

using MediaGst::make;

namespace {

// Whether `object` is the element named `name` or inside it.
bool isFrom(GstObject* object, const QByteArray& name)
{
    // A device element may be a bin whose inner element posts the error, so the walk goes up
    // through the parents until the name matches or the top is passed.
    for (GstObject* o = object; o; o = GST_OBJECT_PARENT(o)) {
        if (name == GST_OBJECT_NAME(o)) return true;
    }
    return false;
}

// Bus messages, on whatever thread posted them.
GstBusSyncReply onBusMessage(GstBus*, GstMessage* message, gpointer data)
{
    auto* hub = static_cast<MediaSessionHub*>(data);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ELEMENT: {
        const GstStructure* s = gst_message_get_structure(message);
        if (!s) break;
        if (gst_structure_has_name(s, "level")) {
            // Both level meters post the same structure; only the element's name tells received
            // from sent audio. The comparison is by content, as the hub's names are byte arrays.
            const char* source = GST_OBJECT_NAME(GST_MESSAGE_SRC(message));
            const double level = GstRuntime::levelRms(s);
            if (source == hub->recvLevelName) hub->receivedLevel = level;
            else if (source == hub->sendLevelName) hub->sentLevel = level;
        } else if (gst_structure_has_name(s, "dtmf-event")) {
            // Stays -1 if the message has no number; dtmfChar() then gives a null character, which
            // onDtmf() ignores.
            gint number = -1;
            // rtpdtmfdepay posts one message when an event begins, without "start".
            gboolean start = TRUE;
            gst_structure_get_int(s, "number", &number);
            if (gst_structure_has_field(s, "start")) gst_structure_get_boolean(s, "start", &start);
            if (start) {
                const QChar tone = MediaSdp::dtmfChar(number);
                // The tone is captured by value because the message is released before the posted
                // call may run.
                hub->post([tone](MediaSessionParts& p) { p.receive.onDtmf(tone); });
            }
        }
        break;
    }
    case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        qWarning().noquote() << "[Media] pipeline error from" << GST_OBJECT_NAME(GST_MESSAGE_SRC(message)) << ":"
                             << (error ? error->message : "") << (debug ? debug : "");
        // g_error_free() must not be given null, while g_free() accepts it.
        if (error) g_error_free(error);
        g_free(debug);
        // A device that fails during the call is replaced, never the call ended.
        if (isFrom(GST_MESSAGE_SRC(message), hub->playoutName)) {
            // Before the output's failure travels back to webrtcbin.
            hub->playoutBroken = true;
            // Until swapPlayout() puts in another output and clears the flag, countRtp() drops the
            // audio buffers, so the failed sink gets no more of them.
            hub->post([](MediaSessionParts& p) { p.devices.onPlayoutLost(); });
        } else if (isFrom(GST_MESSAGE_SRC(message), hub->captureName)) {
            hub->post([](MediaSessionParts& p) { p.devices.onCaptureLost(); });
        }
        break;
    }
    case GST_MESSAGE_WARNING: {
        GError* error = nullptr;
        gst_message_parse_warning(message, &error, nullptr);
        qDebug().noquote() << "[Media] warning from" << GST_OBJECT_NAME(GST_MESSAGE_SRC(message)) << ":"
                           << (error ? error->message : "");
        if (error) g_error_free(error);
        break;
    }
    default:
        break;
    }
    // A sync handler that drops a message owns it.
    gst_message_unref(message);
    // Dropped messages are not queued on the bus, so no main loop has to read them.
    return GST_BUS_DROP;
}

}  // namespace

MediaPipeline::MediaPipeline(MediaSessionSupport& support, MediaIce& ice, MediaSendPath& send)
    : support_(support), ice_(ice), send_(send)
{
}

bool MediaPipeline::ensure(QString* error)
{
    if (support_.disposed) {
        *error = QStringLiteral("media session already ended");
        return false;
    }
    if (support_.pipeline) return true;
    MediaSessionHub* hub = support_.hub.get();
    // References into the shared struct: the assignments below are at once what the other parts
    // see.
    GstElement*& pipeline = support_.pipeline;
    GstElement*& webrtc = support_.webrtc;
    pipeline = gst_pipeline_new(nullptr);
    webrtc = make("webrtcbin");
    GstElement* echoProbe = make("webrtcechoprobe", hub->probeName);
    if (!webrtc || !echoProbe) {
        *error = QStringLiteral("the WebRTC elements of GStreamer are not installed");
        // Neither element is in the pipeline yet, so unreferencing the pipeline would not free
        // them. Both pointers go back to null so that a later call starts from the beginning.
        if (webrtc) gst_object_unref(webrtc);
        if (echoProbe) gst_object_unref(echoProbe);
        gst_object_unref(pipeline);
        pipeline = webrtc = nullptr;
        return false;
    }
    // The bin now owns both elements, and the webrtcbin pointer is good only as long as the
    // pipeline. The echo probe stays unlinked until a remote audio stream arrives and onPadAdded()
    // looks it up by name.
    gst_bin_add_many(GST_BIN(pipeline), webrtc, echoProbe, nullptr);
    // The latency is the jitter buffer's, in milliseconds. The value is passed through varargs, so
    // it must be unsigned like the property.
    g_object_set(webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, "latency", 60u, nullptr);
    ice_.attach(webrtc);
    MediaReceivePath::connect(webrtc, hub);

    // Installed before the pipeline starts, so that errors during the start reach the handler too.
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline));
    gst_bus_set_sync_handler(bus, onBusMessage, hub, nullptr);
    gst_object_unref(bus);

    GstCaps* caps = gst_caps_from_string(MediaSdp::kCodecPreferences);
    GstWebRTCRTPTransceiver* transceiver = nullptr;
    // This transceiver has index 0, by which preferOfferOrder() finds it. The signal returns a
    // reference of our own, released below; webrtcbin keeps its own.
    g_signal_emit_by_name(webrtc, "add-transceiver", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV, caps,
                          &transceiver);
    gst_caps_unref(caps);
    if (transceiver) gst_object_unref(transceiver);

    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        *error = QStringLiteral("the media pipeline did not start");
        return false;
    }
    return true;
}

// Rewrites the transceiver's codec preferences in the order and with the payload numbers of the
// offer. An offer listing 8 0 101, with 101 mapped to telephone-event/8000, gives PCMA, PCMU and
// TELEPHONE-EVENT, so PCMA is preferred although our own list puts PCMU first. Needs a pipeline
// made by ensure().
void MediaPipeline::preferOfferOrder(const QString& remoteOffer)
{
    QStringList structures;
    for (const auto& f : MediaSdp::audioFormats(remoteOffer)) {
        const QString& name = f.second.name;
        const int rate = f.second.clockRate;
        QString extra;
        // Opus is written in SDP with two channels, and the caps must carry that parameter as our
        // own list does. Formats that match neither branch are left out.
        if (name == QLatin1String("OPUS") && rate == 48000) extra = QStringLiteral(",encoding-params=(string)2");
        else if (!((name == QLatin1String("G722") || name == QLatin1String("PCMU") || name == QLatin1String("PCMA")
                    || name == QLatin1String("TELEPHONE-EVENT"))
                   && (rate == 8000 || (name == QLatin1String("TELEPHONE-EVENT") && rate == 48000))))
            continue;
        structures << QStringLiteral("application/x-rtp,media=audio,encoding-name=%1,clock-rate=%2,payload=%3%4")
                          .arg(name)
                          .arg(rate)
                          .arg(f.first)
                          .arg(extra);
    }
    // With no known format in the offer, the preferences set in ensure() stay.
    if (structures.isEmpty()) return;
    GstCaps* caps = gst_caps_from_string(structures.join(QLatin1Char(';')).toUtf8().constData());
    GstWebRTCRTPTransceiver* transceiver = nullptr;
    g_signal_emit_by_name(support_.webrtc, "get-transceiver", 0, &transceiver);
    if (transceiver && caps) g_object_set(transceiver, "codec-preferences", caps, nullptr);
    if (transceiver) gst_object_unref(transceiver);
    if (caps) gst_caps_unref(caps);
}

void MediaPipeline::close()
{
    if (!support_.pipeline) return;
    // Disconnected before the shutdown, so that no new receive chain is built while the pipeline
    // stops.
    g_signal_handlers_disconnect_by_data(support_.webrtc, support_.hub.get());
    gst_element_set_state(support_.pipeline, GST_STATE_NULL);
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(support_.pipeline));
    // Removed only after the pipeline has stopped, so that messages posted during the shutdown are
    // still consumed.
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    send_.forget();
    MediaIce::releaseRelaysThenFree(support_.pipeline, support_.webrtc);
    // Ownership has passed on; null pointers make a second close() return at once.
    support_.pipeline = support_.webrtc = nullptr;
}
