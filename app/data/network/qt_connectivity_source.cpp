#include "data/network/qt_connectivity_source.h"

#include <QNetworkInformation>

namespace {

QNetworkInformation* information()
{
    static const bool loaded = QNetworkInformation::loadDefaultBackend();
    return loaded ? QNetworkInformation::instance() : nullptr;
}

ConnectionKind kindOf(QNetworkInformation::TransportMedium medium)
{
    switch (medium) {
    case QNetworkInformation::TransportMedium::WiFi: return ConnectionKind::wifi;
    case QNetworkInformation::TransportMedium::Cellular: return ConnectionKind::mobile;
    case QNetworkInformation::TransportMedium::Ethernet: return ConnectionKind::ethernet;
    case QNetworkInformation::TransportMedium::Bluetooth: return ConnectionKind::bluetooth;
    case QNetworkInformation::TransportMedium::Unknown: break;
    }
    return ConnectionKind::other;
}

ConnectivitySource::Kinds currentKinds()
{
    QNetworkInformation* info = information();
    if (!info) return {ConnectionKind::other};
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Disconnected: return {};
    case QNetworkInformation::Reachability::Unknown: return {ConnectionKind::other};
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Site:
    case QNetworkInformation::Reachability::Online: break;
    }
    if (!info->supports(QNetworkInformation::Feature::TransportMedium)) return {ConnectionKind::other};
    return {kindOf(info->transportMedium())};
}

} // namespace

QtConnectivitySource::QtConnectivitySource()
{
    QNetworkInformation* info = information();
    if (!info) return;
    auto changed = [this] {
        if (onChanged_) onChanged_(currentKinds());
    };
    QObject::connect(info, &QNetworkInformation::reachabilityChanged, &context_, changed);
    QObject::connect(info, &QNetworkInformation::transportMediumChanged, &context_, changed);
}

std::optional<ConnectivitySource::Kinds> QtConnectivitySource::checkConnectivity()
{
    return currentKinds();
}

void QtConnectivitySource::setOnChanged(std::function<void(const Kinds&)> onChanged)
{
    onChanged_ = std::move(onChanged);
}
