#pragma once

#include "platform/core/media_config.h"
#include "platform/sip/media_session.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class TurnTlsTunnel;

// Creates the media sessions of calls. `turns:` relay entries are served
// through a local TLS tunnel (see TurnTlsTunnel), started once here and
// shared by every session.
class MediaSessionFactoryImpl : public QObject, public MediaSessionFactory {
    Q_OBJECT
public:
    explicit MediaSessionFactoryImpl(MediaConfig config, QObject* parent = nullptr);
    ~MediaSessionFactoryImpl() override;

    std::unique_ptr<MediaSession> create() override;

    // Read before each session: the capture rate for the network quality of
    // the moment and the chosen devices.
    void setSampleRateSource(std::function<int()> source) { sampleRate_ = std::move(source); }
    void setDeviceSource(std::function<QPair<QString, QString>()> source) { devices_ = std::move(source); }

    // The relay entries as the ICE agent sees them (turns: replaced by the tunnel).
    QList<IceServer> effectiveIceServers() const { return effective_.iceServers; }

private:
    MediaConfig config_;
    MediaConfig effective_;
    QList<TurnTlsTunnel*> tunnels_;
    std::function<int()> sampleRate_;
    std::function<QPair<QString, QString>()> devices_;
};
