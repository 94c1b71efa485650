#include "platform/media/media_session_impl.h"

#include "platform/media/audio_device_monitor.h"
#include "platform/media/gst_runtime.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QUrl>

#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>
// gio names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <nice/agent.h>
#pragma pop_macro("signals")

#include <atomic>

// Shared between the session (Qt thread) and GStreamer's threads. The
// session pointer is only touched on the Qt thread; the counters are atomic.
class MediaSessionHub : public QObject {
public:
    MediaSessionImpl* session = nullptr;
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

    ~MediaSessionHub() override
    {
        if (pendingPlayout) gst_object_unref(pendingPlayout);
    }

    // Hands `output` (a reference it takes) to the streaming thread.
    void handOverPlayout(GstElement* output)
    {
        QMutexLocker lock(&playMutex);
        if (pendingPlayout) gst_object_unref(pendingPlayout);
        pendingPlayout = output;
    }

    static qint64 nowMs()
    {
        static QElapsedTimer clock = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return clock.elapsed();
    }

    // Runs `fn` on the Qt thread while the session is alive.
    void post(std::function<void(MediaSessionImpl*)> fn)
    {
        QMetaObject::invokeMethod(
            this, [this, fn = std::move(fn)] {
                if (session) fn(session);
            },
            Qt::QueuedConnection);
    }

    static void onIceCandidate(GstElement*, guint mline, gchar* candidate, gpointer data)
    {
        auto* hub = static_cast<MediaSessionHub*>(data);
        const QString text = QString::fromUtf8(candidate);
        hub->post([mline, text](MediaSessionImpl* s) { s->onIceCandidate(int(mline), text); });
    }

    static void onIceConnectionNotify(GObject* object, GParamSpec*, gpointer data)
    {
        auto* hub = static_cast<MediaSessionHub*>(data);
        GstWebRTCICEConnectionState state = GST_WEBRTC_ICE_CONNECTION_STATE_NEW;
        g_object_get(object, "ice-connection-state", &state, nullptr);
        hub->post([state](MediaSessionImpl* s) { s->onIceConnectionState(int(state)); });
    }

    static void onGatheringNotify(GObject* object, GParamSpec*, gpointer data)
    {
        auto* hub = static_cast<MediaSessionHub*>(data);
        GstWebRTCICEGatheringState state = GST_WEBRTC_ICE_GATHERING_STATE_NEW;
        g_object_get(object, "ice-gathering-state", &state, nullptr);
        const bool complete = state == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE;
        hub->post([complete](MediaSessionImpl* s) { s->onGatheringStateChanged(complete); });
    }

    static void outputMissingAtStart(MediaSessionImpl* s)
    {
        MediaSession::MissingDevices missing = s->missing_;
        missing.output = true;
        s->setMissing(missing);
    }
    static void playoutLost(MediaSessionImpl* s) { s->onPlayoutLost(); }
    static void captureLost(MediaSessionImpl* s) { s->onCaptureLost(); }

    static void onDtmf(MediaSessionImpl* s, QChar tone)
    {
        if (!s->dtmfListener_ || tone.isNull()) return;
        // A copy: the listener may dispose of the session, which drops it.
        const auto listener = s->dtmfListener_;
        listener(tone);
    }
};

namespace {

std::atomic<int> g_sessionSerial{0};

struct PromiseData {
    std::shared_ptr<MediaSessionHub> hub;
    std::function<void(MediaSessionHub*, GstPromise*)> handle;
};

// A promise whose reply is read on webrtcbin's thread and handed over with
// hub->post; nothing ever waits on it.
GstPromise* makePromise(const std::shared_ptr<MediaSessionHub>& hub,
                        std::function<void(MediaSessionHub*, GstPromise*)> handle)
{
    auto* data = new PromiseData{hub, std::move(handle)};
    return gst_promise_new_with_change_func(
        [](GstPromise* promise, gpointer user) {
            auto* d = static_cast<PromiseData*>(user);
            d->handle(d->hub.get(), promise);
        },
        data, [](gpointer user) { delete static_cast<PromiseData*>(user); });
}

QString promiseError(GstPromise* promise)
{
    if (gst_promise_wait(promise) != GST_PROMISE_RESULT_REPLIED) return QStringLiteral("media engine did not answer");
    const GstStructure* reply = gst_promise_get_reply(promise);
    if (!reply) return {};
    if (gst_structure_has_field(reply, "error")) {
        GError* error = nullptr;
        gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
        const QString text = error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error");
        if (error) g_error_free(error);
        return text;
    }
    return {};
}

QString directionAttribute(const QString& sdp)
{
    static const QRegularExpression re(QStringLiteral("^a=(sendrecv|sendonly|recvonly|inactive)\\s*$"),
                                       QRegularExpression::MultilineOption);
    const auto match = re.match(sdp);
    return match.hasMatch() ? match.captured(1) : QStringLiteral("sendrecv");
}

// The SDP text of a description, which it frees.
QString takeDescriptionText(GstWebRTCSessionDescription* desc)
{
    if (!desc) return {};
    gchar* text = gst_sdp_message_as_text(desc->sdp);
    const QString out = QString::fromUtf8(text);
    g_free(text);
    gst_webrtc_session_description_free(desc);
    return out;
}

QString descriptionText(GstElement* webrtc, const char* property)
{
    GstWebRTCSessionDescription* desc = nullptr;
    g_object_get(webrtc, property, &desc, nullptr);
    return takeDescriptionText(desc);
}

// The description ("offer" or "answer") a create-offer or create-answer
// promise replied with, or the error why there is none.
QString createdDescription(GstPromise* promise, const char* field, QString* sdp)
{
    const QString err = promiseError(promise);
    if (!err.isEmpty()) return err;
    GstWebRTCSessionDescription* desc = nullptr;
    gst_structure_get(gst_promise_get_reply(promise), field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &desc, nullptr);
    if (!desc) return QStringLiteral("no ") + QLatin1String(field);
    *sdp = takeDescriptionText(desc);
    return {};
}

// webrtcbin 1.22 refuses any change of a transceiver's direction once
// negotiated ("not implemented"), so hold and resume could never be
// renegotiated through it. webrtcbin is therefore always shown sendrecv; the
// direction the peer sees is written into the SDP here and enforced by the
// session itself (sending valve, watchdog).
QString withDirection(const QString& sdp, const QString& direction)
{
    static const QRegularExpression re(QStringLiteral("^a=(sendrecv|sendonly|recvonly|inactive)(\r?)$"),
                                       QRegularExpression::MultilineOption);
    QString out = sdp;
    out.replace(re, QStringLiteral("a=") + direction + QStringLiteral("\\2"));
    return out;
}

// Adds telephone-event (payload type pt) to the first audio section when it
// is not listed there yet.
QString withTelephoneEvent(const QString& sdp, int pt, int clockRate)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r?\n"));
    QStringList lines = sdp.split(lineBreak);
    int mIndex = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).startsWith(QLatin1String("m=audio "))) {
            mIndex = i;
            break;
        }
    }
    if (mIndex < 0) return sdp;
    QStringList tokens = lines.at(mIndex).split(QLatin1Char(' '));
    if (tokens.mid(3).contains(QString::number(pt))) return sdp;
    tokens.append(QString::number(pt));
    lines[mIndex] = tokens.join(QLatin1Char(' '));
    int insertAt = mIndex + 1;
    for (int i = mIndex + 1; i < lines.size() && !lines.at(i).startsWith(QLatin1String("m=")); ++i) {
        if (lines.at(i).startsWith(QLatin1String("a=rtpmap:")) || lines.at(i).startsWith(QLatin1String("a=fmtp:"))
            || lines.at(i).startsWith(QLatin1String("a=rtcp-fb:")))
            insertAt = i + 1;
    }
    lines.insert(insertAt, QStringLiteral("a=fmtp:%1 0-16").arg(pt));
    lines.insert(insertAt, QStringLiteral("a=rtpmap:%1 telephone-event/%2").arg(pt).arg(clockRate));
    return lines.join(QStringLiteral("\r\n"));
}

QString sdpAttribute(const QString& sdp, const QString& name)
{
    const QRegularExpression re(QStringLiteral("^a=%1:(\\S+)").arg(name), QRegularExpression::MultilineOption);
    const auto match = re.match(sdp);
    return match.hasMatch() ? match.captured(1) : QString();
}

// The same description again with its origin version raised by one and the
// given DTLS role.
QString nextVersion(const QString& sdp, const QString& setup)
{
    static const QRegularExpression origin(QStringLiteral("^o=(\\S+) (\\S+) (\\d+) (.*)$"),
                                           QRegularExpression::MultilineOption);
    QString out = sdp;
    const auto match = origin.match(out);
    if (match.hasMatch()) {
        const QString line = QStringLiteral("o=%1 %2 %3 %4")
                                 .arg(match.captured(1), match.captured(2),
                                      QString::number(match.captured(3).toULongLong() + 1), match.captured(4));
        out.replace(match.capturedStart(0), match.capturedLength(0), line);
    }
    static const QRegularExpression role(QStringLiteral("^a=setup:\\w+"), QRegularExpression::MultilineOption);
    out.replace(role, QStringLiteral("a=setup:") + setup);
    return out;
}

QString directionName(bool send, bool recv)
{
    if (send && recv) return QStringLiteral("sendrecv");
    if (send) return QStringLiteral("sendonly");
    if (recv) return QStringLiteral("recvonly");
    return QStringLiteral("inactive");
}

bool dirSends(const QString& d)
{
    return d == QLatin1String("sendrecv") || d == QLatin1String("sendonly");
}

bool dirReceives(const QString& d)
{
    return d == QLatin1String("sendrecv") || d == QLatin1String("recvonly");
}

QString toName(MediaSession::Direction direction)
{
    switch (direction) {
    case MediaSession::Direction::SendRecv: return QStringLiteral("sendrecv");
    case MediaSession::Direction::SendOnly: return QStringLiteral("sendonly");
    case MediaSession::Direction::RecvOnly: return QStringLiteral("recvonly");
    case MediaSession::Direction::Inactive: return QStringLiteral("inactive");
    }
    return QStringLiteral("sendrecv");
}

// What we offer, in this order, and accept in answers.
const char* kCodecPreferences =
    "application/x-rtp,media=audio,encoding-name=OPUS,clock-rate=48000,payload=111,encoding-params=(string)2;"
    "application/x-rtp,media=audio,encoding-name=G722,clock-rate=8000,payload=9;"
    "application/x-rtp,media=audio,encoding-name=PCMU,clock-rate=8000,payload=0;"
    "application/x-rtp,media=audio,encoding-name=PCMA,clock-rate=8000,payload=8;"
    "application/x-rtp,media=audio,encoding-name=TELEPHONE-EVENT,clock-rate=8000,payload=101;"
    "application/x-rtp,media=audio,encoding-name=TELEPHONE-EVENT,clock-rate=48000,payload=110";

struct Rtpmap {
    QString name;
    int clockRate = 0;
};

// Payload type → codec of the first audio section.
QList<QPair<int, Rtpmap>> audioFormats(const QString& sdp)
{
    QList<QPair<int, Rtpmap>> out;
    static const QRegularExpression lineBreak(QStringLiteral("\r?\n"));
    const QStringList lines = sdp.split(lineBreak);
    QList<int> order;
    QHash<int, Rtpmap> maps;
    bool inAudio = false;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("m="))) {
            if (inAudio) break;
            inAudio = line.startsWith(QLatin1String("m=audio "));
            if (!inAudio) continue;
            const QStringList tokens = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (int i = 3; i < tokens.size(); ++i) order.append(tokens.at(i).toInt());
        } else if (inAudio && line.startsWith(QLatin1String("a=rtpmap:"))) {
            const int space = line.indexOf(QLatin1Char(' '));
            if (space < 0) continue;
            const int pt = line.mid(9, space - 9).toInt();
            const QStringList parts = line.mid(space + 1).trimmed().split(QLatin1Char('/'));
            maps.insert(pt, Rtpmap{parts.value(0).toUpper(), parts.value(1).toInt()});
        }
    }
    for (int pt : order) {
        Rtpmap map = maps.value(pt);
        if (map.name.isEmpty()) {
            if (pt == 0) map = {QStringLiteral("PCMU"), 8000};
            else if (pt == 8) map = {QStringLiteral("PCMA"), 8000};
            else if (pt == 9) map = {QStringLiteral("G722"), 8000};
        }
        out.append({pt, map});
    }
    return out;
}

// rtpdtmfsrc reads its events from its own source pad.
void sendDtmfEvent(GstElement* source, GstStructure* structure)
{
    GstPad* pad = gst_element_get_static_pad(source, "src");
    gst_pad_send_event(pad, gst_event_new_custom(GST_EVENT_CUSTOM_UPSTREAM, structure));
    gst_object_unref(pad);
}

// RFC 4733 event numbers 0..15, in order.
constexpr QLatin1String kDtmfTones("0123456789*#ABCD");

QChar dtmfChar(int event)
{
    return (event >= 0 && event < kDtmfTones.size()) ? QChar(kDtmfTones.at(event)) : QChar();
}

int dtmfEvent(QChar tone)
{
    return int(kDtmfTones.indexOf(tone.toUpper()));
}

GstElement* make(const char* factory, const QByteArray& name = {})
{
    return gst_element_factory_make(factory, name.isEmpty() ? nullptr : name.constData());
}

// An element made by the caller's own reference (not floating), as
// AudioDeviceMonitor::openElement hands out devices.
GstElement* owned(GstElement* element)
{
    return element ? GST_ELEMENT(gst_object_ref_sink(element)) : nullptr;
}

// What plays the peer's audio when no output opens: nothing, in real time.
GstElement* nullOutput()
{
    GstElement* sink = owned(make("fakesink"));
    g_object_set(sink, "sync", TRUE, nullptr);
    return sink;
}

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

void nameDevice(GstElement* element, const QByteArray& name)
{
    gst_element_set_name(element, name.constData());
    GstPad* pad = gst_element_get_static_pad(element, "src");
    if (pad) {
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, dropEndOfStream, nullptr, nullptr);
        gst_object_unref(pad);
    }
}

// Whether `object` is the element named `name` or inside it.
bool isFrom(GstObject* object, const QByteArray& name)
{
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
            const char* source = GST_OBJECT_NAME(GST_MESSAGE_SRC(message));
            const double level = GstRuntime::levelRms(s);
            if (source == hub->recvLevelName) hub->receivedLevel = level;
            else if (source == hub->sendLevelName) hub->sentLevel = level;
        } else if (gst_structure_has_name(s, "dtmf-event")) {
            gint number = -1;
            // rtpdtmfdepay posts one message when an event begins, without "start".
            gboolean start = TRUE;
            gst_structure_get_int(s, "number", &number);
            if (gst_structure_has_field(s, "start")) gst_structure_get_boolean(s, "start", &start);
            if (start) {
                const QChar tone = dtmfChar(number);
                hub->post([tone](MediaSessionImpl* session) { MediaSessionHub::onDtmf(session, tone); });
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
        if (error) g_error_free(error);
        g_free(debug);
        // A device that fails during the call is replaced, never the call ended.
        if (isFrom(GST_MESSAGE_SRC(message), hub->playoutName)) {
            // Before the output's failure travels back to webrtcbin.
            hub->playoutBroken = true;
            hub->post([](MediaSessionImpl* s) { MediaSessionHub::playoutLost(s); });
        } else if (isFrom(GST_MESSAGE_SRC(message), hub->captureName)) {
            hub->post([](MediaSessionImpl* s) { MediaSessionHub::captureLost(s); });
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
    return GST_BUS_DROP;
}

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

bool linkAll(const QList<GstElement*>& chain)
{
    for (int i = 0; i + 1 < chain.size(); ++i) {
        if (!gst_element_link(chain.at(i), chain.at(i + 1))) {
            qWarning().noquote() << "[Media] cannot link" << GST_OBJECT_NAME(chain.at(i)) << "to"
                                 << GST_OBJECT_NAME(chain.at(i + 1));
            return false;
        }
    }
    return true;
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
            sink = nullOutput();
        } else {
            sink = AudioDeviceMonitor::instance().openElement(AudioDevice::Kind::Output, hub->outputDeviceId);
            outputMissing = !sink;
            if (outputMissing) {
                qWarning() << "[Media] the audio output cannot be opened; the call goes on without playout";
                sink = nullOutput();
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
            hub->post([](MediaSessionImpl* s) { MediaSessionHub::outputMissingAtStart(s); });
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

// ---------------------------------------------------------------------------

namespace {

std::atomic<int> g_releasing{0};

// One pipeline whose ICE agent releases its relay allocations before the
// pipeline is freed.
struct ClosingPipeline {
    GstElement* pipeline = nullptr;
    NiceAgent* agent = nullptr;
    std::atomic<bool> freed{false};
    QTimer* bound = nullptr;
};

// Frees the pipeline on the Qt thread, once: the ICE agent's thread is
// joined when webrtcbin is finalised, so that never happens on it.
void freeClosingPipeline(const std::shared_ptr<ClosingPipeline>& closing)
{
    if (closing->freed.exchange(true)) return;
    if (closing->bound) {
        closing->bound->stop();
        closing->bound->deleteLater();
        closing->bound = nullptr;
    }
    if (closing->agent) g_object_unref(closing->agent);
    gst_object_unref(closing->pipeline);
    --g_releasing;
}

}  // namespace

// The relay allocations of the ICE agent (and their refresh and permission
// transactions) are ended with the relay before the agent goes: libnice
// otherwise drops the agent with those transactions still running on its
// thread, with pointers to the relay credentials of the agent being freed,
// and the relay keeps every allocation, and its port, for its whole
// lifetime (each call would hold one for ten minutes). The pipeline is
// already stopped; it is freed once the agent has closed, or after a bound.
void MediaSessionImpl::releaseRelaysThenFree(GstElement* pipeline, GstElement* webrtc)
{
    auto closing = std::make_shared<ClosingPipeline>();
    closing->pipeline = pipeline;
    ++g_releasing;
    GObject* ice = nullptr;
    g_object_get(webrtc, "ice-agent", &ice, nullptr);
    if (ice) {
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "agent"))
            g_object_get(ice, "agent", &closing->agent, nullptr);
        g_object_unref(ice);
    }
    if (!closing->agent || !QCoreApplication::instance()) {
        freeClosingPipeline(closing);
        return;
    }
    QObject* app = QCoreApplication::instance();
    closing->bound = new QTimer();
    closing->bound->moveToThread(app->thread());
    closing->bound->setSingleShot(true);
    QObject::connect(closing->bound, &QTimer::timeout, app, [closing] { freeClosingPipeline(closing); });
    QMetaObject::invokeMethod(closing->bound, [bound = closing->bound] { bound->start(kRelayReleaseBoundMs); },
                              Qt::QueuedConnection);
    auto* held = new std::shared_ptr<ClosingPipeline>(closing);
    nice_agent_close_async(
        closing->agent,
        [](GObject*, GAsyncResult*, gpointer data) {
            auto* c = static_cast<std::shared_ptr<ClosingPipeline>*>(data);
            // On the agent's thread: the freeing goes to the Qt thread.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [closing = *c] { freeClosingPipeline(closing); },
                                      Qt::QueuedConnection);
            delete c;
        },
        held);
}

int MediaSessionImpl::pipelinesBeingReleased()
{
    return g_releasing.load();
}

MediaSessionImpl::MediaSessionImpl(MediaConfig config, QObject* parent)
    : QObject(parent), config_(std::move(config))
{
    GstRuntime::ensureInitialised();
    const int serial = ++g_sessionSerial;
    hub_ = std::shared_ptr<MediaSessionHub>(new MediaSessionHub, [](MediaSessionHub* h) { h->deleteLater(); });
    hub_->session = this;
    hub_->testMode = config_.testMode;
    hub_->captureRate = config_.sampleRate == 8000 ? 8000 : 16000;
    hub_->outputDeviceId = config_.outputDeviceId;
    const QByteArray suffix = QByteArray::number(serial);
    hub_->recvLevelName = "recv_level_" + suffix;
    hub_->sendLevelName = "send_level_" + suffix;
    hub_->dtmfDepayName = "dtmf_depay_" + suffix;
    hub_->probeName = "echo_probe_" + suffix;
    hub_->captureName = "capture_" + suffix;
    hub_->playoutName = "playout_" + suffix;

    gatherTimer_.setSingleShot(true);
    connect(&gatherTimer_, &QTimer::timeout, this, [this] {
        qDebug() << "[Media] gathering wait over; sending what was gathered";
        finishLocalSdp();
    });
    watchdog_.setInterval(250);
    connect(&watchdog_, &QTimer::timeout, this, &MediaSessionImpl::tickWatchdog);
    deviceRetry_.setInterval(kDeviceRetryMs);
    connect(&deviceRetry_, &QTimer::timeout, this, &MediaSessionImpl::retryMissingDevices);
}

MediaSessionImpl::~MediaSessionImpl()
{
    dispose();
}

bool MediaSessionImpl::ensurePipeline(QString* error)
{
    if (disposed_) {
        *error = QStringLiteral("media session already ended");
        return false;
    }
    if (pipeline_) return true;
    pipeline_ = gst_pipeline_new(nullptr);
    webrtc_ = make("webrtcbin");
    GstElement* echoProbe = make("webrtcechoprobe", hub_->probeName);
    if (!webrtc_ || !echoProbe) {
        *error = QStringLiteral("the WebRTC elements of GStreamer are not installed");
        if (webrtc_) gst_object_unref(webrtc_);
        if (echoProbe) gst_object_unref(echoProbe);
        gst_object_unref(pipeline_);
        pipeline_ = webrtc_ = nullptr;
        return false;
    }
    gst_bin_add_many(GST_BIN(pipeline_), webrtc_, echoProbe, nullptr);
    g_object_set(webrtc_, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, "latency", 60u, nullptr);
    if (config_.relayOnly) g_object_set(webrtc_, "ice-transport-policy", GST_WEBRTC_ICE_TRANSPORT_POLICY_RELAY, nullptr);

    for (const IceServer& server : config_.iceServers) {
        // turn:host:port?transport=x → turn://user:pass@host:port?transport=x
        const int colon = server.url.indexOf(QLatin1Char(':'));
        if (colon < 0) continue;
        const QString scheme = server.url.left(colon).toLower();
        if (scheme != QLatin1String("turn") && scheme != QLatin1String("turns")) continue;
        const QString rest = server.url.mid(colon + 1);
        const QString user = QString::fromUtf8(QUrl::toPercentEncoding(server.username));
        const QString pass = QString::fromUtf8(QUrl::toPercentEncoding(server.credential));
        const QString uri = QStringLiteral("%1://%2:%3@%4").arg(scheme, user, pass, rest);
        gboolean added = FALSE;
        g_signal_emit_by_name(webrtc_, "add-turn-server", uri.toUtf8().constData(), &added);
        // Credentials stay out of the log.
        qDebug().noquote() << "[Media] relay" << server.url << (added ? "added" : "refused");
    }

    if (config_.addLoopbackAddress) {
        GObject* agent = nullptr;
        g_object_get(webrtc_, "ice-agent", &agent, nullptr);
        if (agent) {
            gboolean ok = FALSE;
            g_signal_emit_by_name(agent, "add-local-ip-address", "127.0.0.1", &ok);
            if (!ok) qWarning() << "[Media] the ICE agent refused the loopback address";
            g_object_unref(agent);
        }
    }

    g_signal_connect(webrtc_, "on-ice-candidate", G_CALLBACK(MediaSessionHub::onIceCandidate), hub_.get());
    g_signal_connect(webrtc_, "notify::ice-connection-state", G_CALLBACK(MediaSessionHub::onIceConnectionNotify),
                     hub_.get());
    g_signal_connect(webrtc_, "notify::ice-gathering-state", G_CALLBACK(MediaSessionHub::onGatheringNotify),
                     hub_.get());
    g_signal_connect(webrtc_, "pad-added", G_CALLBACK(onPadAdded), hub_.get());

    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline_));
    gst_bus_set_sync_handler(bus, onBusMessage, hub_.get(), nullptr);
    gst_object_unref(bus);

    GstCaps* caps = gst_caps_from_string(kCodecPreferences);
    GstWebRTCRTPTransceiver* transceiver = nullptr;
    g_signal_emit_by_name(webrtc_, "add-transceiver", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV, caps,
                          &transceiver);
    gst_caps_unref(caps);
    if (transceiver) gst_object_unref(transceiver);

    if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        *error = QStringLiteral("the media pipeline did not start");
        return false;
    }
    return true;
}

void MediaSessionImpl::failPending(const QString& error)
{
    gatherTimer_.stop();
    const Pending was = pending_;
    pending_ = Pending::None;
    auto sdpDone = std::move(sdpDone_);
    auto doneDone = std::move(doneDone_);
    sdpDone_ = nullptr;
    doneDone_ = nullptr;
    qWarning().noquote() << "[Media]" << error;
    if ((was == Pending::Offer || was == Pending::Answer) && sdpDone) sdpDone(std::nullopt, error);
    else if (was == Pending::RemoteAnswer && doneDone) doneDone(error);
}

void MediaSessionImpl::createOffer(Direction direction, SdpCallback done)
{
    QString error;
    if (pending_ != Pending::None) {
        done(std::nullopt, QStringLiteral("another negotiation is under way"));
        return;
    }
    if (negotiated_ && !disposed_) {
        // A re-offer (hold, resume) keeps transport and codec and changes
        // only the direction; webrtcbin is not asked again (see withDirection).
        offeredDirection_ = toName(direction);
        localReoffer_ = true;
        lastLocalSdp_ = withDirection(nextVersion(lastLocalSdp_, QStringLiteral("actpass")), offeredDirection_);
        const QString sdp = lastLocalSdp_;
        QTimer::singleShot(0, this, [this, sdp, done = std::move(done)] {
            if (!disposed_) done(sdp, QString());
        });
        return;
    }
    if (!ensurePipeline(&error)) {
        done(std::nullopt, error);
        return;
    }
    pending_ = Pending::Offer;
    sdpDone_ = std::move(done);
    offerer_ = true;
    offeredDirection_ = toName(direction);
    GstPromise* promise = makePromise(hub_, [](MediaSessionHub* hub, GstPromise* p) {
        QString sdp;
        const QString err = createdDescription(p, "offer", &sdp);
        hub->post([err, sdp](MediaSessionImpl* s) {
            if (!err.isEmpty()) s->failPending(QStringLiteral("offer failed: ") + err);
            else s->onDescriptionCreated(sdp, true);
        });
    });
    g_signal_emit_by_name(webrtc_, "create-offer", nullptr, promise);
    gst_promise_unref(promise);
}

void MediaSessionImpl::createAnswer(const QString& remoteOffer, SdpCallback done)
{
    QString error;
    if (pending_ != Pending::None) {
        done(std::nullopt, QStringLiteral("another negotiation is under way"));
        return;
    }
    if (!ensurePipeline(&error)) {
        done(std::nullopt, error);
        return;
    }
    if (negotiated_) {
        // A re-offer of the peer on the same transport: answer with the
        // direction it asks for.
        if (sdpAttribute(remoteOffer, QStringLiteral("ice-ufrag")) != remoteUfrag_) {
            done(std::nullopt, QStringLiteral("a re-offer that restarts ICE is not supported"));
            return;
        }
        // While we hold the call, a re-offer of the peer (a session refresh,
        // or its own hold) does not resume it: we go on sending only.
        const QString remoteDirection = directionAttribute(remoteOffer);
        localDirection_ = directionName(dirReceives(remoteDirection), dirSends(remoteDirection) && !heldLocally_);
        localReoffer_ = false;
        lastLocalSdp_ = withDirection(nextVersion(lastLocalSdp_, dtlsRole_), localDirection_);
        applyNegotiation();
        const QString sdp = lastLocalSdp_;
        QTimer::singleShot(0, this, [this, sdp, done = std::move(done)] {
            if (!disposed_) done(sdp, QString());
        });
        return;
    }
    pending_ = Pending::Answer;
    sdpDone_ = std::move(done);
    offerer_ = false;
    preferOfferOrder(remoteOffer);
    const QString remoteDirection = directionAttribute(remoteOffer);
    localDirection_ = directionName(dirReceives(remoteDirection), dirSends(remoteDirection));
    setRemoteDescription(withDirection(remoteOffer, QStringLiteral("sendrecv")), true);
}

void MediaSessionImpl::preferOfferOrder(const QString& remoteOffer)
{
    // webrtcbin answers with the first codec of its own preferences; a SIP
    // answerer follows the offerer's order instead.
    QStringList structures;
    for (const auto& f : audioFormats(remoteOffer)) {
        const QString& name = f.second.name;
        const int rate = f.second.clockRate;
        QString extra;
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
    if (structures.isEmpty()) return;
    GstCaps* caps = gst_caps_from_string(structures.join(QLatin1Char(';')).toUtf8().constData());
    GstWebRTCRTPTransceiver* transceiver = nullptr;
    g_signal_emit_by_name(webrtc_, "get-transceiver", 0, &transceiver);
    if (transceiver && caps) g_object_set(transceiver, "codec-preferences", caps, nullptr);
    if (transceiver) gst_object_unref(transceiver);
    if (caps) gst_caps_unref(caps);
}

void MediaSessionImpl::setRemoteAnswer(const QString& remoteAnswer, DoneCallback done)
{
    if (pending_ != Pending::None) {
        done(QStringLiteral("another negotiation is under way"));
        return;
    }
    if (disposed_ || !pipeline_) {
        done(QStringLiteral("no offer was made"));
        return;
    }
    heldLocally_ = !dirReceives(offeredDirection_);
    const QString remoteDirection = directionAttribute(remoteAnswer);
    localDirection_ = directionName(dirSends(offeredDirection_) && dirReceives(remoteDirection),
                                    dirReceives(offeredDirection_) && dirSends(remoteDirection));
    if (localReoffer_) {
        localReoffer_ = false;
        lastLocalSdp_ = nextVersion(lastLocalSdp_, dtlsRole_);
        applyNegotiation();
        QTimer::singleShot(0, this, [this, done = std::move(done)] {
            if (!disposed_) done(QString());
        });
        return;
    }
    pending_ = Pending::RemoteAnswer;
    doneDone_ = std::move(done);
    setRemoteDescription(withDirection(remoteAnswer, QStringLiteral("sendrecv")), false);
}

void MediaSessionImpl::setRemoteDescription(const QString& sdp, bool isOffer)
{
    GstSDPMessage* message = nullptr;
    const QByteArray text = sdp.toUtf8();
    if (gst_sdp_message_new_from_text(text.constData(), &message) != GST_SDP_OK || !message
        || gst_sdp_message_medias_len(message) == 0) {
        if (message) gst_sdp_message_free(message);
        failPending(QStringLiteral("the remote description is not valid SDP"));
        return;
    }
    GstWebRTCSessionDescription* desc =
        gst_webrtc_session_description_new(isOffer ? GST_WEBRTC_SDP_TYPE_OFFER : GST_WEBRTC_SDP_TYPE_ANSWER, message);
    GstPromise* promise = makePromise(hub_, [isOffer](MediaSessionHub* hub, GstPromise* p) {
        const QString err = promiseError(p);
        hub->post([err, isOffer](MediaSessionImpl* s) {
            if (!err.isEmpty()) s->failPending(QStringLiteral("remote description refused: ") + err);
            else s->onRemoteDescriptionSet(isOffer);
        });
    });
    g_signal_emit_by_name(webrtc_, "set-remote-description", desc, promise);
    gst_promise_unref(promise);
    gst_webrtc_session_description_free(desc);
}

void MediaSessionImpl::onRemoteDescriptionSet(bool forAnswer)
{
    if (!forAnswer) {
        const QString remote = descriptionText(webrtc_, "remote-description");
        remoteUfrag_ = sdpAttribute(remote, QStringLiteral("ice-ufrag"));
        dtlsRole_ = sdpAttribute(remote, QStringLiteral("setup")) == QLatin1String("passive") ? QStringLiteral("active")
                                                                                              : QStringLiteral("passive");
        negotiated_ = true;
        pending_ = Pending::None;
        auto done = std::move(doneDone_);
        doneDone_ = nullptr;
        applyNegotiation();
        if (done) done(QString());
        return;
    }
    GstPromise* promise = makePromise(hub_, [](MediaSessionHub* hub, GstPromise* p) {
        QString sdp;
        const QString err = createdDescription(p, "answer", &sdp);
        hub->post([err, sdp](MediaSessionImpl* s) {
            if (!err.isEmpty()) s->failPending(QStringLiteral("answer failed: ") + err);
            else s->onDescriptionCreated(sdp, false);
        });
    });
    g_signal_emit_by_name(webrtc_, "create-answer", nullptr, promise);
    gst_promise_unref(promise);
}

void MediaSessionImpl::onDescriptionCreated(const QString& created, bool isOffer)
{
    QString sdp = created;
    if (!isOffer) {
        // webrtcbin keeps only the first common codec in its answers and drops
        // telephone-event; it goes back in before the answer is applied, so
        // the receiving side knows its payload type too.
        const auto answered = audioFormats(sdp);
        const int clockRate = answered.isEmpty() ? 0 : answered.first().second.clockRate;
        for (const auto& f : audioFormats(descriptionText(webrtc_, "remote-description"))) {
            if (f.second.name == QLatin1String("TELEPHONE-EVENT") && f.second.clockRate == clockRate) {
                sdp = withTelephoneEvent(sdp, f.first, clockRate);
                break;
            }
        }
    }
    GstSDPMessage* message = nullptr;
    const QByteArray text = sdp.toUtf8();
    gst_sdp_message_new_from_text(text.constData(), &message);
    GstWebRTCSessionDescription* desc =
        gst_webrtc_session_description_new(isOffer ? GST_WEBRTC_SDP_TYPE_OFFER : GST_WEBRTC_SDP_TYPE_ANSWER, message);
    GstPromise* promise = makePromise(hub_, [](MediaSessionHub* hub, GstPromise* p) {
        const QString err = promiseError(p);
        hub->post([err](MediaSessionImpl* s) {
            if (!err.isEmpty()) s->failPending(QStringLiteral("local description refused: ") + err);
            else s->onLocalDescriptionSet();
        });
    });
    g_signal_emit_by_name(webrtc_, "set-local-description", desc, promise);
    gst_promise_unref(promise);
    gst_webrtc_session_description_free(desc);
}

void MediaSessionImpl::onLocalDescriptionSet()
{
    if (pending_ == Pending::Answer) applyNegotiation();
    GstWebRTCICEGatheringState state = GST_WEBRTC_ICE_GATHERING_STATE_NEW;
    g_object_get(webrtc_, "ice-gathering-state", &state, nullptr);
    // webrtcbin may call gathering complete before the first relay candidate
    // is known; without a candidate the wait goes on until the timeout.
    if ((state == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE || gatheringComplete_) && !candidates_.isEmpty()) {
        finishLocalSdp();
        return;
    }
    gatherTimer_.start(config_.gatheringTimeoutMs);
}

void MediaSessionImpl::onGatheringStateChanged(bool complete)
{
    if (!complete) return;
    gatheringComplete_ = true;
    if (gatherTimer_.isActive() && !candidates_.isEmpty()) {
        gatherTimer_.stop();
        finishLocalSdp();
    }
}

void MediaSessionImpl::onIceCandidate(int mline, const QString& candidate)
{
    if (candidate.isEmpty()) return;
    candidates_.append({mline, candidate});
    if (gatheringComplete_ && gatherTimer_.isActive()) {
        gatherTimer_.stop();
        finishLocalSdp();
    }
}

void MediaSessionImpl::finishLocalSdp()
{
    if (pending_ != Pending::Offer && pending_ != Pending::Answer) return;
    gatherTimer_.stop();
    const QString local = descriptionText(webrtc_, "local-description");
    const QList<SipSdpRewriter::Candidate>& gathered = candidates_;
    QString full = withDirection(SipSdpRewriter::toFullSdp(local, gathered),
                                 pending_ == Pending::Offer ? offeredDirection_ : localDirection_);
    if (pending_ == Pending::Answer && dtmfPt_ >= 0) full = withTelephoneEvent(full, dtmfPt_, dtmfClockRate_);
    const Pending was = pending_;
    pending_ = Pending::None;
    auto done = std::move(sdpDone_);
    sdpDone_ = nullptr;
    if (gathered.isEmpty()) {
        qWarning() << "[Media] no relay candidate was gathered; the relay is unreachable";
        // The call's end reason is read from these words ("no relay candidate").
        if (done) done(std::nullopt, QStringLiteral("no relay candidate: the TURN server is unreachable"));
        return;
    }
    qDebug().noquote() << "[Media]" << (was == Pending::Offer ? "offer" : "answer") << "ready with"
                       << gathered.size() << "candidate(s)";
    lastLocalSdp_ = full;
    if (was == Pending::Answer) {
        remoteUfrag_ = sdpAttribute(descriptionText(webrtc_, "remote-description"), QStringLiteral("ice-ufrag"));
        dtlsRole_ = sdpAttribute(full, QStringLiteral("setup"));
        if (dtlsRole_.isEmpty()) dtlsRole_ = QStringLiteral("active");
        negotiated_ = true;
    }
    if (done) done(full, QString());
}

void MediaSessionImpl::applyNegotiation()
{
    const QString local = descriptionText(webrtc_, "local-description");
    const QString remote = descriptionText(webrtc_, "remote-description");
    if (local.isEmpty() || remote.isEmpty()) return;
    const QString direction = localDirection_;
    const bool wasWatched = sending_ && receiving_;
    sending_ = dirSends(direction);
    receiving_ = dirReceives(direction);
    if (sending_ && receiving_ && !wasWatched) {
        watchdogArmedMs_ = MediaSessionHub::nowMs();
        silenceDisconnected_ = false;
    }

    // The answer decides the codec: the first one it lists that we speak.
    const QString answer = offerer_ ? remote : local;
    QString codec;
    int pt = -1, clockRate = 0, dtmfPt = -1;
    const auto formats = audioFormats(answer);
    for (const auto& f : formats) {
        const QString& name = f.second.name;
        if (name == QLatin1String("OPUS") || name == QLatin1String("G722") || name == QLatin1String("PCMU")
            || name == QLatin1String("PCMA")) {
            codec = name;
            pt = f.first;
            clockRate = f.second.clockRate;
            break;
        }
    }
    for (const auto& f : formats) {
        if (f.second.name == QLatin1String("TELEPHONE-EVENT") && f.second.clockRate == clockRate) dtmfPt = f.first;
    }
    // webrtcbin keeps only the first common codec in its answers; the
    // offer's telephone-event of the same clock rate is added back to the
    // answer we hand over (finishLocalSdp), so it counts here too.
    if (dtmfPt < 0 && !offerer_) {
        for (const auto& f : audioFormats(remote)) {
            if (f.second.name == QLatin1String("TELEPHONE-EVENT") && f.second.clockRate == clockRate) dtmfPt = f.first;
        }
    }
    dtmfPt_ = dtmfPt;
    dtmfClockRate_ = clockRate;
    if (codec.isEmpty()) {
        qWarning() << "[Media] no common audio codec with the peer";
        return;
    }
    if (codec != sendCodec_ || pt != sendPt_) {
        teardownSendBranch();
        QString error;
        if (!buildSendBranch(codec, pt, clockRate, dtmfPt, &error)) qWarning().noquote() << "[Media]" << error;
    }
    if (sendValve_ && webrtcSinkPad_) g_object_set(sendValve_, "drop", sending_ ? FALSE : TRUE, nullptr);
    applySendSilence();
    qDebug().noquote() << "[Media] negotiated" << codec << "pt" << pt << "direction" << direction;
    if (!watchdog_.isActive()) watchdog_.start();
}

bool MediaSessionImpl::buildSendBranch(const QString& codec, int pt, int clockRate, int dtmfPt, QString* error)
{
    bool inputMissing = false;
    GstElement* source = openCapture(&inputMissing);
    GstElement* convert = make("audioconvert");
    GstElement* resample = make("audioresample");
    GstElement* captureCaps = make("capsfilter");
    GstCaps* cc = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate", G_TYPE_INT,
                                      config_.sampleRate == 8000 ? 8000 : 16000, "channels", G_TYPE_INT, 1, nullptr);
    g_object_set(captureCaps, "caps", cc, nullptr);
    gst_caps_unref(cc);
    GstElement* dsp = make("webrtcdsp");
    if (dsp) {
        const gboolean real = config_.testMode ? FALSE : TRUE;
        g_object_set(dsp, "probe", hub_->probeName.constData(), "echo-cancel", real, "noise-suppression",
                     real, "gain-control", real, nullptr);
    }
    GstElement* level = make("level", hub_->sendLevelName);
    g_object_set(level, "interval", guint64(100 * GST_MSECOND), "post-messages", TRUE, nullptr);
    GstElement* volume = make("volume");
    g_object_set(volume, "mute", (muted_ || heldLocally_) ? TRUE : FALSE, nullptr);
    GstElement* convert2 = make("audioconvert");
    GstElement* resample2 = make("audioresample");
    GstElement* encCaps = make("capsfilter");
    GstElement* encoder = nullptr;
    GstElement* payloader = nullptr;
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
    for (GstElement* e : all) gst_bin_add(GST_BIN(pipeline_), e);
    // The bin holds the capture element now (openCapture's reference is ours).
    gst_object_unref(source);
    sendElements_ = all;
    sendSource_ = source;
    sendConvert_ = convert;
    if (inputMissing != missing_.input) {
        MissingDevices missing = missing_;
        missing.input = inputMissing;
        setMissing(missing);
    }

    bool ok = linkAll({source, convert, resample, captureCaps, dsp, level, volume, convert2, resample2, encCaps, encoder,
                       payloader});
    ok = ok && gst_element_link_pads(payloader, "src", mux, "sink_%u");
    if (dtmfSrc_) ok = ok && gst_element_link_pads(dtmfSrc_, "src", mux, "priority_sink_%u");
    ok = ok && gst_element_link(mux, valve);
    // Nothing leaves the valve until it is linked to webrtcbin (a live source
    // into an unlinked pad would stop with not-linked).
    g_object_set(valve, "drop", TRUE, nullptr);
    sendVolume_ = volume;
    sendValve_ = valve;
    sendCodec_ = codec;
    sendPt_ = pt;
    // Start from the valve back to the source: a live source started before
    // the elements after it pushes into an inactive pad, gets "flushing" and
    // stops its task for good, without an error (the far end hears nothing).
    QList<GstElement*> startOrder{valve, mux, payloader, encoder, encCaps, resample2, convert2, volume, level,
                                  dsp, captureCaps, resample, convert, source};
    if (dtmfSrc_) startOrder << dtmfSrc_;
    for (GstElement* e : startOrder) gst_element_sync_state_with_parent(e);
    if (!ok) *error = QStringLiteral("cannot build the %1 sending path").arg(codec);
    else linkSendBranch(0);
    return ok;
}

// webrtcbin adds the transceiver's sink pad itself once a description that
// sends has been applied, sometimes only after the description's promise
// was answered; until it is there, linking is retried. Requesting a pad by
// name instead would create a second, unnegotiated transceiver.
void MediaSessionImpl::linkSendBranch(int attempt)
{
    if (disposed_ || !sendValve_ || webrtcSinkPad_) return;
    GstIterator* pads = gst_element_iterate_sink_pads(webrtc_);
    GValue item = G_VALUE_INIT;
    while (!webrtcSinkPad_ && gst_iterator_next(pads, &item) == GST_ITERATOR_OK) {
        auto* pad = GST_PAD(g_value_get_object(&item));
        if (!gst_pad_is_linked(pad)) webrtcSinkPad_ = GST_PAD(gst_object_ref(pad));
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(pads);
    if (!webrtcSinkPad_) {
        if (attempt >= 100) {
            qWarning() << "[Media] webrtcbin offered no pad to send on; the call is one-way";
            return;
        }
        QTimer::singleShot(20, this, [this, attempt] { linkSendBranch(attempt + 1); });
        return;
    }
    GstPad* valveSrc = gst_element_get_static_pad(sendValve_, "src");
    if (gst_pad_link(valveSrc, webrtcSinkPad_) != GST_PAD_LINK_OK) qWarning() << "[Media] cannot link the sending path";
    gst_object_unref(valveSrc);
    g_object_set(sendValve_, "drop", sending_ ? FALSE : TRUE, nullptr);
}

void MediaSessionImpl::teardownSendBranch()
{
    if (sendElements_.isEmpty()) return;
    for (GstElement* e : std::as_const(sendElements_)) {
        gst_element_set_state(e, GST_STATE_NULL);
        gst_bin_remove(GST_BIN(pipeline_), e);
    }
    sendElements_.clear();
    if (webrtcSinkPad_) {
        gst_object_unref(webrtcSinkPad_);
        webrtcSinkPad_ = nullptr;
    }
    sendVolume_ = sendValve_ = dtmfSrc_ = nullptr;
    sendSource_ = sendConvert_ = nullptr;
    sendCodec_.clear();
    sendPt_ = -1;
}

// The capture element, named for the bus, in a reference the caller owns:
// the test tone, the microphone, or live silence when the microphone does
// not open.
GstElement* MediaSessionImpl::openCapture(bool* missing)
{
    GstElement* source = nullptr;
    *missing = false;
    if (config_.testMode) {
        source = owned(make("audiotestsrc"));
        g_object_set(source, "is-live", TRUE, "freq", config_.testToneHz, "volume", 0.4, nullptr);
        g_object_set(source, "samplesperbuffer", 320, nullptr);
    } else {
        source = AudioDeviceMonitor::instance().openElement(AudioDevice::Kind::Input, config_.inputDeviceId);
        if (!source) {
            qWarning() << "[Media] the microphone cannot be opened; sending silence until it can";
            *missing = true;
            source = silentSource();
        }
    }
    if (source) nameDevice(source, hub_->captureName);
    return source;
}

// Puts `source` (a reference it takes) in the place of the capture element.
// The elements after it take the new stream's format as it comes.
void MediaSessionImpl::swapCapture(GstElement* source)
{
    if (!sendSource_ || !sendConvert_ || !pipeline_) {
        gst_object_unref(source);
        return;
    }
    GstElement* old = sendSource_;
    gst_element_set_state(old, GST_STATE_NULL);
    gst_element_unlink(old, sendConvert_);
    sendElements_.removeOne(old);
    gst_bin_remove(GST_BIN(pipeline_), old);
    nameDevice(source, hub_->captureName);
    gst_bin_add(GST_BIN(pipeline_), source);
    gst_object_unref(source);
    if (!gst_element_link(source, sendConvert_)) qWarning() << "[Media] cannot link the new capture element";
    sendElements_.prepend(source);
    sendSource_ = source;
    gst_element_sync_state_with_parent(source);
}

void MediaSessionImpl::onCaptureLost()
{
    if (disposed_ || config_.testMode || missing_.input || !sendSource_) return;
    qWarning() << "[Media] the microphone stopped; sending silence until it is back";
    swapCapture(silentSource());
    MissingDevices missing = missing_;
    missing.input = true;
    setMissing(missing);
}

void MediaSessionImpl::onPlayoutLost()
{
    if (disposed_ || config_.testMode || missing_.output) return;
    qWarning() << "[Media] the audio output stopped; the call goes on without playout until it is back";
    hub_->handOverPlayout(nullOutput());
    MissingDevices missing = missing_;
    missing.output = true;
    setMissing(missing);
}

void MediaSessionImpl::retryMissingDevices()
{
    if (disposed_) return;
    MissingDevices missing = missing_;
    if (missing.input && sendSource_) {
        if (GstElement* device =
                AudioDeviceMonitor::instance().openElement(AudioDevice::Kind::Input, config_.inputDeviceId)) {
            qInfo() << "[Media] the microphone is back";
            swapCapture(device);
            missing.input = false;
        }
    }
    if (missing.output) {
        if (GstElement* device =
                AudioDeviceMonitor::instance().openElement(AudioDevice::Kind::Output, config_.outputDeviceId)) {
            qInfo() << "[Media] the audio output is back";
            // Taken at the next buffer of the peer's audio.
            hub_->handOverPlayout(device);
            missing.output = false;
        }
    }
    setMissing(missing);
}

void MediaSessionImpl::setMissing(MissingDevices missing)
{
    if (missing.output != missing_.output) unheardLogged_ = false;
    if (missing.input || missing.output) {
        if (!deviceRetry_.isActive()) deviceRetry_.start();
    } else {
        deviceRetry_.stop();
    }
    if (missing == missing_) return;
    missing_ = missing;
    if (!missingListener_) return;
    // A copy: the listener may end the call and dispose of the session.
    const auto listener = missingListener_;
    listener(missing);
}

void MediaSessionImpl::setMissingDevicesListener(std::function<void(MissingDevices)> listener)
{
    missingListener_ = std::move(listener);
}

void MediaSessionImpl::onIceConnectionState(int state)
{
    switch (GstWebRTCICEConnectionState(state)) {
    case GST_WEBRTC_ICE_CONNECTION_STATE_NEW: ice_ = IceState::New; break;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CHECKING: ice_ = IceState::Checking; break;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CONNECTED: ice_ = IceState::Connected; break;
    case GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED: ice_ = IceState::Completed; break;
    case GST_WEBRTC_ICE_CONNECTION_STATE_FAILED: ice_ = IceState::Failed; break;
    case GST_WEBRTC_ICE_CONNECTION_STATE_DISCONNECTED: ice_ = IceState::Disconnected; break;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CLOSED: ice_ = IceState::Closed; break;
    }
    if ((ice_ == IceState::Connected || ice_ == IceState::Completed) && watchdogArmedMs_ < 0)
        watchdogArmedMs_ = MediaSessionHub::nowMs();
    updateReported();
}

void MediaSessionImpl::tickWatchdog()
{
    if (disposed_) return;
    const bool up = ice_ == IceState::Connected || ice_ == IceState::Completed;
    if (missing_.output && !unheardLogged_ && receivedLevel() > 0.02) {
        // Without sound the log is where the far end's audio shows.
        unheardLogged_ = true;
        qInfo().noquote() << QStringLiteral("[Media] the far end's audio arrives (level %1); no audio output plays it")
                                 .arg(receivedLevel(), 0, 'f', 2);
    }
    // Only a call that is active both ways is watched. Held by either side
    // (we send only, or the peer holds us and may send nothing at all), or
    // not connected yet: silence means nothing; start afresh later.
    if (!up || !sending_ || !receiving_) {
        watchdogArmedMs_ = -1;
        if (silenceDisconnected_ && !silenceFailed_) {
            silenceDisconnected_ = false;
            updateReported();
        }
        return;
    }
    const qint64 now = MediaSessionHub::nowMs();
    if (watchdogArmedMs_ < 0) watchdogArmedMs_ = now;
    const qint64 last = std::max<qint64>(hub_->lastPacketMs.load(), watchdogArmedMs_);
    const qint64 silent = now - last;
    const bool wasDisconnected = silenceDisconnected_, wasFailed = silenceFailed_;
    if (silent >= config_.rtpFailMs) silenceFailed_ = true;
    silenceDisconnected_ = silent >= config_.rtpSilenceMs;
    if (silenceDisconnected_ != wasDisconnected || silenceFailed_ != wasFailed) {
        if (silenceDisconnected_ && !wasDisconnected)
            qWarning().noquote() << "[Media] no RTP for" << silent << "ms: media path lost";
        updateReported();
    }
}

void MediaSessionImpl::updateReported()
{
    IceState next = ice_;
    if (silenceFailed_) next = IceState::Failed;
    else if (silenceDisconnected_ && (ice_ == IceState::Connected || ice_ == IceState::Completed))
        next = IceState::Disconnected;
    if (next == reported_) return;
    reported_ = next;
    if (!iceListener_) return;
    // A copy: the listener may end the call and dispose of the session,
    // which drops the listener while it runs.
    const auto listener = iceListener_;
    listener(next);
}

void MediaSessionImpl::setIceStateListener(std::function<void(IceState)> listener)
{
    iceListener_ = std::move(listener);
}

void MediaSessionImpl::setMuted(bool muted)
{
    muted_ = muted;
    applySendSilence();
}

// A held call goes on sending, but silence: the held peer's media path, its
// RTP timeouts and the relay's permissions stay as they are, and the user's
// voice never reaches a call that is not the current one.
void MediaSessionImpl::applySendSilence()
{
    if (sendVolume_) g_object_set(sendVolume_, "mute", (muted_ || heldLocally_) ? TRUE : FALSE, nullptr);
}

void MediaSessionImpl::sendDtmf(QChar tone, int durationMs)
{
    const int event = dtmfEvent(tone);
    if (event < 0 || disposed_) return;
    dtmfQueue_.append({event, std::clamp(durationMs, 40, 2000)});
    if (!dtmfBusy_) runNextDtmf();
}

void MediaSessionImpl::runNextDtmf()
{
    if (dtmfQueue_.isEmpty() || disposed_) {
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
    QTimer::singleShot(tone.durationMs, this, [this] {
        if (dtmfSrc_) {
            GstStructure* stop = gst_structure_new("dtmf-event", "type", G_TYPE_INT, 1, "start", G_TYPE_BOOLEAN, FALSE,
                                                   nullptr);
            sendDtmfEvent(dtmfSrc_, stop);
        }
        // A short gap between tones.
        QTimer::singleShot(60, this, [this] { runNextDtmf(); });
    });
}

double MediaSessionImpl::receivedLevel() const
{
    return hub_->receivedLevel.load();
}

double MediaSessionImpl::sentLevel() const
{
    return hub_->sentLevel.load();
}

void MediaSessionImpl::setDtmfListener(std::function<void(QChar)> listener)
{
    dtmfListener_ = std::move(listener);
}

quint64 MediaSessionImpl::receivedPackets() const
{
    return hub_->packets.load();
}

void MediaSessionImpl::readSelectedPair(std::function<void(CandidatePair)> done)
{
    if (disposed_ || !webrtc_) {
        done({});
        return;
    }
    auto callback = std::make_shared<std::function<void(CandidatePair)>>(std::move(done));
    GstPromise* promise = makePromise(hub_, [callback](MediaSessionHub* hub, GstPromise* p) {
        CandidatePair pair;
        if (promiseError(p).isEmpty()) {
            const GstStructure* stats = gst_promise_get_reply(p);
            // candidate-pair entries name their local and remote candidates by id;
            // read the candidate entries by those ids.
            QString localId, remoteId;
            QHash<QString, QPair<QString, QString>> candidates;  // id → (type, address:port)
            using Ctx = std::tuple<QString*, QString*, QHash<QString, QPair<QString, QString>>*>;
            Ctx ctxData(&localId, &remoteId, &candidates);
            gst_structure_foreach(
                stats,
                [](GQuark, const GValue* value, gpointer user) -> gboolean {
                    auto* ctx = static_cast<Ctx*>(user);
                    if (!GST_VALUE_HOLDS_STRUCTURE(value)) return TRUE;
                    const GstStructure* s = gst_value_get_structure(value);
                    GstWebRTCStatsType type;
                    if (!gst_structure_get(s, "type", GST_TYPE_WEBRTC_STATS_TYPE, &type, nullptr)) return TRUE;
                    const gchar* id = gst_structure_get_string(s, "id");
                    if (type == GST_WEBRTC_STATS_CANDIDATE_PAIR) {
                        const gchar* l = gst_structure_get_string(s, "local-candidate-id");
                        const gchar* r = gst_structure_get_string(s, "remote-candidate-id");
                        if (l && r) {
                            *std::get<0>(*ctx) = QString::fromUtf8(l);
                            *std::get<1>(*ctx) = QString::fromUtf8(r);
                        }
                    } else if (type == GST_WEBRTC_STATS_LOCAL_CANDIDATE || type == GST_WEBRTC_STATS_REMOTE_CANDIDATE) {
                        const gchar* ctype = gst_structure_get_string(s, "candidate-type");
                        const gchar* addr = gst_structure_get_string(s, "address");
                        guint port = 0;
                        gst_structure_get_uint(s, "port", &port);
                        if (id)
                            std::get<2>(*ctx)->insert(
                                QString::fromUtf8(id),
                                {QString::fromUtf8(ctype ? ctype : ""),
                                 QStringLiteral("%1:%2").arg(QString::fromUtf8(addr ? addr : "")).arg(port)});
                    }
                    return TRUE;
                },
                &ctxData);
            if (!localId.isEmpty() && candidates.contains(localId) && candidates.contains(remoteId)) {
                pair.valid = true;
                pair.localType = candidates.value(localId).first;
                pair.localAddress = candidates.value(localId).second;
                pair.remoteType = candidates.value(remoteId).first;
                pair.remoteAddress = candidates.value(remoteId).second;
            }
        }
        hub->post([callback, pair](MediaSessionImpl*) { (*callback)(pair); });
    });
    g_signal_emit_by_name(webrtc_, "get-stats", nullptr, promise);
    gst_promise_unref(promise);
}

void MediaSessionImpl::dispose()
{
    if (disposed_) return;
    disposed_ = true;
    hub_->session = nullptr;
    gatherTimer_.stop();
    watchdog_.stop();
    deviceRetry_.stop();
    missingListener_ = nullptr;
    pending_ = Pending::None;
    sdpDone_ = nullptr;
    doneDone_ = nullptr;
    iceListener_ = nullptr;
    dtmfListener_ = nullptr;
    dtmfQueue_.clear();
    if (pipeline_) {
        g_signal_handlers_disconnect_by_data(webrtc_, hub_.get());
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline_));
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        if (webrtcSinkPad_) {
            gst_object_unref(webrtcSinkPad_);
            webrtcSinkPad_ = nullptr;
        }
        sendElements_.clear();
        releaseRelaysThenFree(pipeline_, webrtc_);
        pipeline_ = webrtc_ = nullptr;
        sendVolume_ = sendValve_ = dtmfSrc_ = nullptr;
        sendSource_ = sendConvert_ = nullptr;
    }
    ice_ = reported_ = IceState::Closed;
}
