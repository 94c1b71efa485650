#include "platform/media/media_session/media_ice.h"

#include "platform/media/media_session/media_path_watch.h"
#include "platform/media/media_session/media_session_hub.h"
#include "platform/media/media_session/media_session_parts.h"
#include "platform/media/media_session/media_session_support.h"
#include "platform/media/media_session_impl.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QUrl>

#include <gst/gst.h>
#include <gst/webrtc/webrtc.h>
// gio names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <nice/agent.h>
#pragma pop_macro("signals")

#include <atomic>
#include <memory>

namespace {

void onIceCandidate(GstElement*, guint mline, gchar* candidate, gpointer data)
{
    auto* hub = static_cast<MediaSessionHub*>(data);
    const QString text = QString::fromUtf8(candidate);
    hub->post([mline, text](MediaSessionParts& p) { p.ice.onCandidate(int(mline), text); });
}

void onIceConnectionNotify(GObject* object, GParamSpec*, gpointer data)
{
    auto* hub = static_cast<MediaSessionHub*>(data);
    GstWebRTCICEConnectionState state = GST_WEBRTC_ICE_CONNECTION_STATE_NEW;
    g_object_get(object, "ice-connection-state", &state, nullptr);
    hub->post([state](MediaSessionParts& p) { p.ice.onConnectionState(int(state)); });
}

void onGatheringNotify(GObject* object, GParamSpec*, gpointer data)
{
    auto* hub = static_cast<MediaSessionHub*>(data);
    GstWebRTCICEGatheringState state = GST_WEBRTC_ICE_GATHERING_STATE_NEW;
    g_object_get(object, "ice-gathering-state", &state, nullptr);
    const bool complete = state == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE;
    hub->post([complete](MediaSessionParts& p) { p.ice.onGatheringStateChanged(complete); });
}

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

MediaIce::MediaIce(MediaSessionSupport& support, MediaPathWatch& watch) : support_(support), watch_(watch)
{
    gatherTimer_.setSingleShot(true);
    QObject::connect(&gatherTimer_, &QTimer::timeout, support_.owner, [this] {
        qDebug() << "[Media] gathering wait over; sending what was gathered";
        if (gathered_) gathered_();
    });
}

void MediaIce::attach(GstElement* webrtc)
{
    const MediaConfig& config = support_.config;
    if (config.relayOnly) g_object_set(webrtc, "ice-transport-policy", GST_WEBRTC_ICE_TRANSPORT_POLICY_RELAY, nullptr);

    for (const IceServer& server : config.iceServers) {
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
        g_signal_emit_by_name(webrtc, "add-turn-server", uri.toUtf8().constData(), &added);
        // Credentials stay out of the log.
        qDebug().noquote() << "[Media] relay" << server.url << (added ? "added" : "refused");
    }

    if (config.addLoopbackAddress) {
        GObject* agent = nullptr;
        g_object_get(webrtc, "ice-agent", &agent, nullptr);
        if (agent) {
            gboolean ok = FALSE;
            g_signal_emit_by_name(agent, "add-local-ip-address", "127.0.0.1", &ok);
            if (!ok) qWarning() << "[Media] the ICE agent refused the loopback address";
            g_object_unref(agent);
        }
    }

    MediaSessionHub* hub = support_.hub.get();
    g_signal_connect(webrtc, "on-ice-candidate", G_CALLBACK(onIceCandidate), hub);
    g_signal_connect(webrtc, "notify::ice-connection-state", G_CALLBACK(onIceConnectionNotify), hub);
    g_signal_connect(webrtc, "notify::ice-gathering-state", G_CALLBACK(onGatheringNotify), hub);
}

bool MediaIce::gatheredAll() const
{
    GstWebRTCICEGatheringState state = GST_WEBRTC_ICE_GATHERING_STATE_NEW;
    g_object_get(support_.webrtc, "ice-gathering-state", &state, nullptr);
    return (state == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE || gatheringComplete_) && !candidates_.isEmpty();
}

void MediaIce::waitForCandidates()
{
    gatherTimer_.start(support_.config.gatheringTimeoutMs);
}

void MediaIce::stopWaiting()
{
    gatherTimer_.stop();
}

void MediaIce::onGatheringStateChanged(bool complete)
{
    if (!complete) return;
    gatheringComplete_ = true;
    if (gatherTimer_.isActive() && !candidates_.isEmpty()) {
        gatherTimer_.stop();
        if (gathered_) gathered_();
    }
}

void MediaIce::onCandidate(int mline, const QString& candidate)
{
    if (candidate.isEmpty()) return;
    candidates_.append({mline, candidate});
    if (gatheringComplete_ && gatherTimer_.isActive()) {
        gatherTimer_.stop();
        if (gathered_) gathered_();
    }
}

void MediaIce::onConnectionState(int state)
{
    using IceState = MediaSession::IceState;
    IceState ice = IceState::New;
    switch (GstWebRTCICEConnectionState(state)) {
    case GST_WEBRTC_ICE_CONNECTION_STATE_NEW: ice = IceState::New; break;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CHECKING: ice = IceState::Checking; break;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CONNECTED: ice = IceState::Connected; break;
    case GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED: ice = IceState::Completed; break;
    case GST_WEBRTC_ICE_CONNECTION_STATE_FAILED: ice = IceState::Failed; break;
    case GST_WEBRTC_ICE_CONNECTION_STATE_DISCONNECTED: ice = IceState::Disconnected; break;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CLOSED: ice = IceState::Closed; break;
    }
    watch_.setIceState(ice);
}

void MediaIce::stop()
{
    gatherTimer_.stop();
}

// The relay allocations of the ICE agent (and their refresh and permission
// transactions) are ended with the relay before the agent goes: libnice
// otherwise drops the agent with those transactions still running on its
// thread, with pointers to the relay credentials of the agent being freed,
// and the relay keeps every allocation, and its port, for its whole
// lifetime (each call would hold one for ten minutes). The pipeline is
// already stopped; it is freed once the agent has closed, or after a bound.
void MediaIce::releaseRelaysThenFree(GstElement* pipeline, GstElement* webrtc)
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
    QMetaObject::invokeMethod(
        closing->bound, [bound = closing->bound] { bound->start(MediaSessionImpl::kRelayReleaseBoundMs); },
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

int MediaIce::pipelinesBeingReleased()
{
    return g_releasing.load();
}
