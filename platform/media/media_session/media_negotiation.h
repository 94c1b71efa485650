#pragma once

#include "platform/sip/media_session.h"

#include <QString>

struct MediaSessionSupport;
class MediaIce;
class MediaPathWatch;
class MediaPipeline;
class MediaSendPath;

// The session's offer/answer state: the first exchange through webrtcbin
// (its description, the gathered candidates written in, the DTLS role and
// the ICE credentials kept), re-offers of hold and resume answered by the
// session itself on the same transport and DTLS association, the direction
// each side sends in, and the codec and telephone-event the answer chose
// (applied to the sending path).
class MediaNegotiation {
public:
    MediaNegotiation(MediaSessionSupport& support, MediaPipeline& pipeline, MediaIce& ice, MediaSendPath& send,
                     MediaPathWatch& watch);

    void createOffer(MediaSession::Direction direction, MediaSession::SdpCallback done);
    void createAnswer(const QString& remoteOffer, MediaSession::SdpCallback done);
    void setRemoteAnswer(const QString& remoteAnswer, MediaSession::DoneCallback done);

    // The candidates are gathered (or the wait is over): the description
    // under way is handed out.
    void finishLocalSdp();

    // The session is disposed of: nothing pending is answered.
    void stop();

private:
    enum class Pending { None, Offer, Answer, RemoteAnswer };

    void failPending(const QString& error);
    void setRemoteDescription(const QString& sdp, bool isOffer);
    void onRemoteDescriptionSet(bool forAnswer);
    void onDescriptionCreated(const QString& sdp, bool isOffer);
    void onLocalDescriptionSet();
    void applyNegotiation();

    MediaSessionSupport& support_;
    MediaPipeline& pipeline_;
    MediaIce& ice_;
    MediaSendPath& send_;
    MediaPathWatch& watch_;

    Pending pending_ = Pending::None;
    MediaSession::SdpCallback sdpDone_;
    MediaSession::DoneCallback doneDone_;
    bool offerer_ = false;
    // Directions as the peer sees them: what we last offered, and what this
    // side does after the last exchange.
    QString offeredDirection_ = QStringLiteral("sendrecv");
    QString localDirection_ = QStringLiteral("sendrecv");
    // After the first exchange, re-offers change only the direction.
    bool negotiated_ = false;
    bool localReoffer_ = false;
    QString lastLocalSdp_;
    QString remoteUfrag_;
    QString dtlsRole_;
    int dtmfPt_ = -1;
    int dtmfClockRate_ = 8000;
};
