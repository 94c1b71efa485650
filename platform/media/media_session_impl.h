#pragma once

#include "platform/core/media_config.h"
#include "platform/media/sip_sdp_rewriter.h"
#include "platform/sip/media_session.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;

class MediaSessionHub;

// A media session on one GStreamer pipeline around webrtcbin: relay-only
// ICE, one audio transceiver offering Opus, G722, PCMU, PCMA and
// telephone-event, capture through webrtcdsp, playout on the chosen output,
// RFC 4733 DTMF, and an RTP watchdog that notices a dead relay long before
// the ICE agent does. Lives on the thread that created it; every callback
// arrives there.
class MediaSessionImpl : public QObject, public MediaSession {
    Q_OBJECT
public:
    // The selected ICE candidate pair as the statistics report it.
    struct CandidatePair {
        bool valid = false;
        QString localType;
        QString remoteType;
        QString localAddress;
        QString remoteAddress;
    };

    explicit MediaSessionImpl(MediaConfig config, QObject* parent = nullptr);
    ~MediaSessionImpl() override;

    void createOffer(Direction direction, SdpCallback done) override;
    void createAnswer(const QString& remoteOffer, SdpCallback done) override;
    void setRemoteAnswer(const QString& remoteAnswer, DoneCallback done) override;
    IceState iceState() const override { return reported_; }
    void setIceStateListener(std::function<void(IceState)> listener) override;
    void setMuted(bool muted) override;
    bool isMuted() const override { return muted_; }
    void sendDtmf(QChar tone, int durationMs) override;
    MissingDevices missingDevices() const override { return missing_; }
    void setMissingDevicesListener(std::function<void(MissingDevices)> listener) override;
    void dispose() override;

    // How often a missing device is tried again.
    static constexpr int kDeviceRetryMs = 2000;

    // Peak-free RMS level (0..1) of the audio last heard from the peer and of
    // the audio last captured, over the last 100 ms. The captured level is
    // read before mute and hold silence it, so it shows what the microphone
    // picks up, not what the peer hears.
    double receivedLevel() const;
    double sentLevel() const;
    // RFC 4733 events received from the peer.
    void setDtmfListener(std::function<void(QChar)> listener);
    // RTP packets received so far.
    quint64 receivedPackets() const;
    // The codec in use for sending ("OPUS", "G722", "PCMU", "PCMA"), empty
    // before negotiation.
    QString sendCodec() const { return sendCodec_; }
    // Reads the selected candidate pair from the statistics.
    void readSelectedPair(std::function<void(CandidatePair)> done);
    bool isDisposed() const { return disposed_; }

private:
    friend class MediaSessionHub;
    enum class Pending { None, Offer, Answer, RemoteAnswer };

    bool ensurePipeline(QString* error);
    void failPending(const QString& error);
    void preferOfferOrder(const QString& remoteOffer);
    void onDescriptionCreated(const QString& sdp, bool isOffer);
    void onLocalDescriptionSet();
    void onRemoteDescriptionSet(bool forAnswer);
    void onGatheringStateChanged(bool complete);
    void finishLocalSdp();
    void onIceCandidate(int mline, const QString& candidate);
    void onIceConnectionState(int state);
    void applyNegotiation();
    bool buildSendBranch(const QString& codec, int pt, int clockRate, int dtmfPt, QString* error);
    void teardownSendBranch();
    void applySendSilence();
    void linkSendBranch(int attempt);
    void tickWatchdog();
    void updateReported();
    void runNextDtmf();
    void setRemoteDescription(const QString& sdp, bool isOffer);
    // Missing devices: silence in place of the microphone, a null output in
    // place of the speaker, each taken back once it opens again.
    GstElement* openCapture(bool* missing);
    void swapCapture(GstElement* source);
    void onCaptureLost();
    void onPlayoutLost();
    void retryMissingDevices();
    void setMissing(MissingDevices missing);
    static void releaseRelaysThenFree(GstElement* pipeline, GstElement* webrtc);

public:
    // How long a disposed session's ICE agent may take to release its relay
    // allocations before its pipeline is freed anyway.
    static constexpr int kRelayReleaseBoundMs = 3000;
    // Disposed sessions whose pipeline waits for its relays to be released.
    static int pipelinesBeingReleased();

private:

    MediaConfig config_;
    std::shared_ptr<MediaSessionHub> hub_;
    GstElement* pipeline_ = nullptr;
    GstElement* webrtc_ = nullptr;
    QList<GstElement*> sendElements_;
    GstElement* sendVolume_ = nullptr;
    GstElement* sendValve_ = nullptr;
    GstElement* dtmfSrc_ = nullptr;
    // The capture element (device or silence) and the element it feeds.
    GstElement* sendSource_ = nullptr;
    GstElement* sendConvert_ = nullptr;
    GstPad* webrtcSinkPad_ = nullptr;
    QString sendCodec_;
    int sendPt_ = -1;
    int dtmfPt_ = -1;
    int dtmfClockRate_ = 8000;

    Pending pending_ = Pending::None;
    SdpCallback sdpDone_;
    DoneCallback doneDone_;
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
    QTimer gatherTimer_;
    QList<SipSdpRewriter::Candidate> candidates_;
    bool gatheringComplete_ = false;

    bool sending_ = false;
    bool receiving_ = false;
    // The user's mute and our own hold (our last completed offer was sendonly
    // or inactive) both silence the microphone; each is kept apart, so
    // resuming leaves the user's mute as it was.
    bool muted_ = false;
    bool heldLocally_ = false;
    bool disposed_ = false;

    IceState ice_ = IceState::New;
    IceState reported_ = IceState::New;
    std::function<void(IceState)> iceListener_;
    std::function<void(QChar)> dtmfListener_;

    QTimer watchdog_;
    qint64 watchdogArmedMs_ = -1;
    bool silenceDisconnected_ = false;
    bool silenceFailed_ = false;

    MissingDevices missing_;
    std::function<void(MissingDevices)> missingListener_;
    QTimer deviceRetry_;
    // The far end's audio was seen arriving while no output plays it.
    bool unheardLogged_ = false;

    struct DtmfTone { int event; int durationMs; };
    QList<DtmfTone> dtmfQueue_;
    bool dtmfBusy_ = false;
};
