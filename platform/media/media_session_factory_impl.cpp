#include "platform/media/media_session_factory_impl.h"

#include "platform/media/media_session_impl.h"
#include "platform/media/turn_tls_tunnel.h"

#include <QDebug>

MediaSessionFactoryImpl::MediaSessionFactoryImpl(MediaConfig config, QObject* parent)
    : QObject(parent), config_(std::move(config)), effective_(config_)
{
    effective_.iceServers.clear();
    for (const IceServer& server : std::as_const(config_.iceServers)) {
        if (!server.url.startsWith(QLatin1String("turns:"), Qt::CaseInsensitive)) {
            effective_.iceServers.append(server);
            continue;
        }
        // turns:host:port?transport=tcp → a local plain TCP entry carried over TLS.
        const auto relay = TurnTlsTunnel::relayOf(server.url);
        if (!relay) {
            qWarning().noquote() << "[Media] relay entry" << server.url << "has no usable host and port; entry skipped";
            continue;
        }
        auto* tunnel = new TurnTlsTunnel(relay->host, relay->port, config_.extraCaCertificates, this);
        if (!tunnel->start()) {
            qWarning().noquote() << "[Media] TLS tunnel for" << server.url << "did not start; entry skipped";
            delete tunnel;
            continue;
        }
        tunnels_.append(tunnel);
        effective_.iceServers.append(IceServer{
            QStringLiteral("turn:127.0.0.1:%1?transport=tcp").arg(tunnel->localPort()), server.username,
            server.credential});
    }
}

MediaSessionFactoryImpl::~MediaSessionFactoryImpl() = default;

std::unique_ptr<MediaSession> MediaSessionFactoryImpl::create()
{
    MediaConfig config = effective_;
    if (sampleRate_) config.sampleRate = sampleRate_();
    if (devices_) {
        const auto chosen = devices_();
        config.inputDeviceId = chosen.first;
        config.outputDeviceId = chosen.second;
    }
    return std::make_unique<MediaSessionImpl>(config);
}
