#include "data/network/network_status_handler_impl.h"

#include <QMetaObject>

NetworkStatusHandlerImpl::NetworkStatusHandlerImpl(std::shared_ptr<ConnectivitySource> source)
    : source_(std::move(source))
{
    source_->setOnChanged([this](const ConnectivitySource::Kinds& kinds) {
        if (lastNotified_ && *lastNotified_ == kinds) return;
        lastNotified_ = kinds;
        apply(kinds);
    });
}

void NetworkStatusHandlerImpl::initConnectivity(std::function<void()> done)
{
    std::optional<ConnectivitySource::Kinds> kinds;
    try {
        kinds = source_->checkConnectivity();
    } catch (const std::exception&) {
        kinds.reset();  // a platform error counts as no list
    }
    apply(kinds);
    if (done) QMetaObject::invokeMethod(&context_, std::move(done), Qt::QueuedConnection);
}

NetworkStatus NetworkStatusHandlerImpl::statusOf(const std::optional<ConnectivitySource::Kinds>& kinds)
{
    if (!kinds || kinds->isEmpty()) return NetworkStatus::none;
    if (kinds->contains(ConnectionKind::wifi)) return NetworkStatus::wifi;
    if (kinds->contains(ConnectionKind::mobile)) return NetworkStatus::mobile;
    if (kinds->contains(ConnectionKind::ethernet)) return NetworkStatus::ethernet;
    for (ConnectionKind k : *kinds)
        if (k != ConnectionKind::none) return NetworkStatus::other;
    return NetworkStatus::none;
}

void NetworkStatusHandlerImpl::apply(const std::optional<ConnectivitySource::Kinds>& kinds)
{
    status_ = statusOf(kinds);
    stream_.add(status_);
}
