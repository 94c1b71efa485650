#include "platform/media/media_session/media_negotiation.h"

#include "platform/media/media_session/media_gst.h"
#include "platform/media/media_session/media_ice.h"
#include "platform/media/media_session/media_path_watch.h"
#include "platform/media/media_session/media_pipeline.h"
#include "platform/media/media_session/media_sdp.h"
#include "platform/media/media_session/media_send_path.h"
#include "platform/media/media_session/media_session_hub.h"
#include "platform/media/media_session/media_session_parts.h"
#include "platform/media/media_session/media_session_support.h"
#include "platform/media/sip_sdp_rewriter.h"

#include <QDebug>
#include <QTimer>

#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

using namespace MediaSdp;
using MediaGst::createdDescription;
using MediaGst::descriptionText;
using MediaGst::makePromise;
using MediaGst::promiseError;

MediaNegotiation::MediaNegotiation(MediaSessionSupport& support, MediaPipeline& pipeline, MediaIce& ice,
                                   MediaSendPath& send, MediaPathWatch& watch)
    : support_(support), pipeline_(pipeline), ice_(ice), send_(send), watch_(watch)
{
}

void MediaNegotiation::failPending(const QString& error)
{
    ice_.stopWaiting();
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

void MediaNegotiation::createOffer(MediaSession::Direction direction, MediaSession::SdpCallback done)
{
    QString error;
    if (pending_ != Pending::None) {
        done(std::nullopt, QStringLiteral("another negotiation is under way"));
        return;
    }
    if (negotiated_ && !support_.disposed) {
        // A re-offer (hold, resume) keeps transport and codec and changes
        // only the direction; webrtcbin is not asked again (see withDirection).
        offeredDirection_ = toName(direction);
        localReoffer_ = true;
        lastLocalSdp_ = withDirection(nextVersion(lastLocalSdp_, QStringLiteral("actpass")), offeredDirection_);
        const QString sdp = lastLocalSdp_;
        QTimer::singleShot(0, support_.owner, [this, sdp, done = std::move(done)] {
            if (!support_.disposed) done(sdp, QString());
        });
        return;
    }
    if (!pipeline_.ensure(&error)) {
        done(std::nullopt, error);
        return;
    }
    pending_ = Pending::Offer;
    sdpDone_ = std::move(done);
    offerer_ = true;
    offeredDirection_ = toName(direction);
    GstPromise* promise = makePromise(support_.hub, [](MediaSessionHub* hub, GstPromise* p) {
        QString sdp;
        const QString err = createdDescription(p, "offer", &sdp);
        hub->post([err, sdp](MediaSessionParts& s) {
            if (!err.isEmpty()) s.negotiation.failPending(QStringLiteral("offer failed: ") + err);
            else s.negotiation.onDescriptionCreated(sdp, true);
        });
    });
    g_signal_emit_by_name(support_.webrtc, "create-offer", nullptr, promise);
    gst_promise_unref(promise);
}

void MediaNegotiation::createAnswer(const QString& remoteOffer, MediaSession::SdpCallback done)
{
    QString error;
    if (pending_ != Pending::None) {
        done(std::nullopt, QStringLiteral("another negotiation is under way"));
        return;
    }
    if (!pipeline_.ensure(&error)) {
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
        localDirection_ = directionName(dirReceives(remoteDirection), dirSends(remoteDirection) && !send_.held());
        localReoffer_ = false;
        lastLocalSdp_ = withDirection(nextVersion(lastLocalSdp_, dtlsRole_), localDirection_);
        applyNegotiation();
        const QString sdp = lastLocalSdp_;
        QTimer::singleShot(0, support_.owner, [this, sdp, done = std::move(done)] {
            if (!support_.disposed) done(sdp, QString());
        });
        return;
    }
    pending_ = Pending::Answer;
    sdpDone_ = std::move(done);
    offerer_ = false;
    pipeline_.preferOfferOrder(remoteOffer);
    const QString remoteDirection = directionAttribute(remoteOffer);
    localDirection_ = directionName(dirReceives(remoteDirection), dirSends(remoteDirection));
    setRemoteDescription(withDirection(remoteOffer, QStringLiteral("sendrecv")), true);
}

void MediaNegotiation::setRemoteAnswer(const QString& remoteAnswer, MediaSession::DoneCallback done)
{
    if (pending_ != Pending::None) {
        done(QStringLiteral("another negotiation is under way"));
        return;
    }
    if (support_.disposed || !support_.pipeline) {
        done(QStringLiteral("no offer was made"));
        return;
    }
    send_.setHeld(!dirReceives(offeredDirection_));
    const QString remoteDirection = directionAttribute(remoteAnswer);
    localDirection_ = directionName(dirSends(offeredDirection_) && dirReceives(remoteDirection),
                                    dirReceives(offeredDirection_) && dirSends(remoteDirection));
    if (localReoffer_) {
        localReoffer_ = false;
        lastLocalSdp_ = nextVersion(lastLocalSdp_, dtlsRole_);
        applyNegotiation();
        QTimer::singleShot(0, support_.owner, [this, done = std::move(done)] {
            if (!support_.disposed) done(QString());
        });
        return;
    }
    pending_ = Pending::RemoteAnswer;
    doneDone_ = std::move(done);
    setRemoteDescription(withDirection(remoteAnswer, QStringLiteral("sendrecv")), false);
}

void MediaNegotiation::setRemoteDescription(const QString& sdp, bool isOffer)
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
    GstPromise* promise = makePromise(support_.hub, [isOffer](MediaSessionHub* hub, GstPromise* p) {
        const QString err = promiseError(p);
        hub->post([err, isOffer](MediaSessionParts& s) {
            if (!err.isEmpty()) s.negotiation.failPending(QStringLiteral("remote description refused: ") + err);
            else s.negotiation.onRemoteDescriptionSet(isOffer);
        });
    });
    g_signal_emit_by_name(support_.webrtc, "set-remote-description", desc, promise);
    gst_promise_unref(promise);
    gst_webrtc_session_description_free(desc);
}

void MediaNegotiation::onRemoteDescriptionSet(bool forAnswer)
{
    if (!forAnswer) {
        const QString remote = descriptionText(support_.webrtc, "remote-description");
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
    GstPromise* promise = makePromise(support_.hub, [](MediaSessionHub* hub, GstPromise* p) {
        QString sdp;
        const QString err = createdDescription(p, "answer", &sdp);
        hub->post([err, sdp](MediaSessionParts& s) {
            if (!err.isEmpty()) s.negotiation.failPending(QStringLiteral("answer failed: ") + err);
            else s.negotiation.onDescriptionCreated(sdp, false);
        });
    });
    g_signal_emit_by_name(support_.webrtc, "create-answer", nullptr, promise);
    gst_promise_unref(promise);
}

void MediaNegotiation::onDescriptionCreated(const QString& created, bool isOffer)
{
    QString sdp = created;
    if (!isOffer) {
        // webrtcbin keeps only the first common codec in its answers and drops
        // telephone-event; it goes back in before the answer is applied, so
        // the receiving side knows its payload type too.
        const auto answered = audioFormats(sdp);
        const int clockRate = answered.isEmpty() ? 0 : answered.first().second.clockRate;
        for (const auto& f : audioFormats(descriptionText(support_.webrtc, "remote-description"))) {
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
    GstPromise* promise = makePromise(support_.hub, [](MediaSessionHub* hub, GstPromise* p) {
        const QString err = promiseError(p);
        hub->post([err](MediaSessionParts& s) {
            if (!err.isEmpty()) s.negotiation.failPending(QStringLiteral("local description refused: ") + err);
            else s.negotiation.onLocalDescriptionSet();
        });
    });
    g_signal_emit_by_name(support_.webrtc, "set-local-description", desc, promise);
    gst_promise_unref(promise);
    gst_webrtc_session_description_free(desc);
}

void MediaNegotiation::onLocalDescriptionSet()
{
    if (pending_ == Pending::Answer) applyNegotiation();
    // webrtcbin may call gathering complete before the first relay candidate
    // is known; without a candidate the wait goes on until the timeout.
    if (ice_.gatheredAll()) {
        finishLocalSdp();
        return;
    }
    ice_.waitForCandidates();
}

void MediaNegotiation::finishLocalSdp()
{
    if (pending_ != Pending::Offer && pending_ != Pending::Answer) return;
    ice_.stopWaiting();
    const QString local = descriptionText(support_.webrtc, "local-description");
    const QList<SipSdpRewriter::Candidate>& gathered = ice_.candidates();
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
        remoteUfrag_ =
            sdpAttribute(descriptionText(support_.webrtc, "remote-description"), QStringLiteral("ice-ufrag"));
        dtlsRole_ = sdpAttribute(full, QStringLiteral("setup"));
        if (dtlsRole_.isEmpty()) dtlsRole_ = QStringLiteral("active");
        negotiated_ = true;
    }
    if (done) done(full, QString());
}

void MediaNegotiation::applyNegotiation()
{
    const QString local = descriptionText(support_.webrtc, "local-description");
    const QString remote = descriptionText(support_.webrtc, "remote-description");
    if (local.isEmpty() || remote.isEmpty()) return;
    const QString direction = localDirection_;
    watch_.setDirection(dirSends(direction), dirReceives(direction));
    send_.setSending(dirSends(direction));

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
    send_.use(codec, pt, clockRate, dtmfPt);
    qDebug().noquote() << "[Media] negotiated" << codec << "pt" << pt << "direction" << direction;
    watch_.start();
}

void MediaNegotiation::stop()
{
    pending_ = Pending::None;
    sdpDone_ = nullptr;
    doneDone_ = nullptr;
}
