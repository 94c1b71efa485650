#pragma once

#include "platform/core/media_config.h"
#include "platform/media/media_session/media_statistics.h"
#include "platform/sip/media_session.h"

#include <QObject>

#include <functional>
#include <memory>

struct MediaSessionParts;

// A media session on one GStreamer pipeline around webrtcbin: relay-only
// ICE, one audio transceiver offering Opus, G722, PCMU, PCMA and
// telephone-event, capture through webrtcdsp, playout on the chosen output,
// RFC 4733 DTMF, and an RTP watchdog that notices a dead relay long before
// the ICE agent does. Lives on the thread that created it; every callback
// arrives there.
//
// A façade over its parts in platform/media/media_session/ (pipeline and
// codecs, ICE and the relay, the offer/answer and path state, devices,
// statistics): it owns them and answers the MediaSession interface with
// them.
class MediaSessionImpl : public QObject, public MediaSession {
    Q_OBJECT
public:
    // The selected ICE candidate pair as the statistics report it.
    using CandidatePair = MediaCandidatePair;

    explicit MediaSessionImpl(MediaConfig config, QObject* parent = nullptr);
    ~MediaSessionImpl() override;

    void createOffer(Direction direction, SdpCallback done) override;
    void createAnswer(const QString& remoteOffer, SdpCallback done) override;
    void setRemoteAnswer(const QString& remoteAnswer, DoneCallback done) override;
    IceState iceState() const override;
    void setIceStateListener(std::function<void(IceState)> listener) override;
    void setMuted(bool muted) override;
    bool isMuted() const override;
    void sendDtmf(QChar tone, int durationMs) override;
    MissingDevices missingDevices() const override;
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
    QString sendCodec() const;
    // Reads the selected candidate pair from the statistics.
    void readSelectedPair(std::function<void(CandidatePair)> done);
    bool isDisposed() const;

    // How long a disposed session's ICE agent may take to release its relay
    // allocations before its pipeline is freed anyway.
    static constexpr int kRelayReleaseBoundMs = 3000;
    // Disposed sessions whose pipeline waits for its relays to be released.
    static int pipelinesBeingReleased();

private:
    std::unique_ptr<MediaSessionParts> parts_;
};
