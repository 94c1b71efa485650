/*
 * Reports the levels and packet count kept on the hub and asks webrtcbin for its candidate pair.
 * The three getters return the last stored value at once. readSelectedPair() is asynchronous: the
 * promise callback decodes the reply, and the finished pair goes through the hub's queue to the Qt
 * thread.
 */
#include "platform/media/media_session/media_statistics.h"

#include "platform/media/media_session/media_gst.h"
#include "platform/media/media_session/media_session_hub.h"
#include "platform/media/media_session/media_session_parts.h"
#include "platform/media/media_session/media_session_support.h"

#include <QHash>
#include <QPair>

#include <gst/gst.h>
#include <gst/webrtc/webrtc.h>

#include <memory>
#include <tuple>

MediaStatistics::MediaStatistics(MediaSessionSupport& support) : support_(support) {}

double MediaStatistics::receivedLevel() const
{
    return support_.hub->receivedLevel.load();
}

double MediaStatistics::sentLevel() const
{
    return support_.hub->sentLevel.load();
}

quint64 MediaStatistics::receivedPackets() const
{
    return support_.hub->packets.load();
}

// Without webrtcbin or after disposal, done runs before this returns; otherwise it runs later. If
// the parts are gone by the time the reply is posted, it is not called at all.
void MediaStatistics::readSelectedPair(std::function<void(MediaCandidatePair)> done)
{
    if (support_.disposed || !support_.webrtc) {
        done({});
        return;
    }
    auto callback = std::make_shared<std::function<void(MediaCandidatePair)>>(std::move(done));
    GstPromise* promise = MediaGst::makePromise(support_.hub, [callback](MediaSessionHub* hub, GstPromise* p) {
        MediaCandidatePair pair;
        if (MediaGst::promiseError(p).isEmpty()) {
            const GstStructure* stats = gst_promise_get_reply(p);
            // candidate-pair entries name their local and remote candidates by id;
            // read the candidate entries by those ids.
            QString localId, remoteId;
            QHash<QString, QPair<QString, QString>> candidates;  // id → (type, address:port)
            using Ctx = std::tuple<QString*, QString*, QHash<QString, QPair<QString, QString>>*>;
            Ctx ctxData(&localId, &remoteId, &candidates);
            // One pass collects both kinds of entry, because the pair may come before the
            // candidates it names; the ids are matched only after the loop. Returning TRUE goes on
            // to the next field, so entries of no interest are skipped without ending the walk.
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
                        // Without an id no pair could refer to the entry. A missing address and
                        // port are stored as ":0".
                        if (id)
                            std::get<2>(*ctx)->insert(
                                QString::fromUtf8(id),
                                {QString::fromUtf8(ctype ? ctype : ""),
                                 QStringLiteral("%1:%2").arg(QString::fromUtf8(addr ? addr : "")).arg(port)});
                    }
                    return TRUE;
                },
                &ctxData);
            // Both ends have to be known: with the local candidate found but the remote one
            // missing, the pair stays invalid and its strings empty.
            if (!localId.isEmpty() && candidates.contains(localId) && candidates.contains(remoteId)) {
                pair.valid = true;
                pair.localType = candidates.value(localId).first;
                pair.localAddress = candidates.value(localId).second;
                pair.remoteType = candidates.value(remoteId).first;
                pair.remoteAddress = candidates.value(remoteId).second;
            }
        }
        // Failed requests come here too, with an invalid pair, so the caller still gets an answer.
        // The pair is captured by value since it lives on this callback's stack.
        hub->post([callback, pair](MediaSessionParts&) { (*callback)(pair); });
    });
    g_signal_emit_by_name(support_.webrtc, "get-stats", nullptr, promise);
    // webrtcbin keeps its own reference until it has replied, so ours can go now.
    gst_promise_unref(promise);
}
