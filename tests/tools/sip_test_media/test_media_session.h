#pragma once

#include "platform/sip/media_session.h"

#include <QChar>
#include <QList>
#include <QString>

#include <memory>

// A media session without media: it writes a valid audio SDP (RFC 4566,
// RTP/AVP with G.722, PCMU, PCMA and telephone-event) and records what the
// user agent asked of it. For tests and the sip-probe tool.
class TestMediaSession : public MediaSession {
public:
    struct Log {
        QList<QString> offers;
        QList<QString> answers;
        QList<QString> remoteDescriptions;
        QString dtmf;
        bool disposed = false;
    };

    explicit TestMediaSession(std::shared_ptr<Log> log = std::make_shared<Log>());
    ~TestMediaSession() override;

    void createOffer(Direction direction, SdpCallback done) override;
    void createAnswer(const QString& remoteOffer, SdpCallback done) override;
    void setRemoteAnswer(const QString& remoteAnswer, DoneCallback done) override;
    IceState iceState() const override { return m_ice; }
    void setIceStateListener(std::function<void(IceState)> listener) override;
    void setMuted(bool muted) override { m_muted = muted; }
    bool isMuted() const override { return m_muted; }
    void sendDtmf(QChar tone, int durationMs) override;
    void dispose() override;

    const Log& log() const { return *m_log; }
    // The SDP text for a direction; exposed for tests of the SDP itself.
    QString sdp(Direction direction, int payloadType = -1) const;
    static QString directionAttribute(Direction d);
    static Direction answerDirection(const QString& remoteSdp);

private:
    void later(std::function<void()> f);
    void setIce(IceState s);

    std::shared_ptr<Log> m_log;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::function<void(IceState)> m_iceListener;
    IceState m_ice = IceState::New;
    bool m_muted = false;
    quint64 m_sessionId;
    int m_version = 0;
    int m_port;
};

class TestMediaSessionFactory : public MediaSessionFactory {
public:
    std::unique_ptr<MediaSession> create() override;
    // The logs of every session created, in order.
    QList<std::shared_ptr<TestMediaSession::Log>> logs;
};
