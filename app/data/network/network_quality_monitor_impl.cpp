#include "data/network/network_quality_monitor_impl.h"

struct NetworkQualityMonitorImpl::Measurement {
    int next = 0;
    QList<int> answers;
};

NetworkQualityMonitorImpl::NetworkQualityMonitorImpl(std::shared_ptr<NetworkStatusHandler> statusHandler,
                                                     std::shared_ptr<ConnectivityProber> prober,
                                                     QStringList checkUrls, std::unique_ptr<OneShotTimer> timer)
    : statusHandler_(std::move(statusHandler)), prober_(std::move(prober)), timer_(std::move(timer))
{
    // First, second, first again; one address stands in for a missing second.
    if (!checkUrls.isEmpty()) {
        const QString first = checkUrls.value(0);
        const QString second = checkUrls.size() > 1 ? checkUrls.value(1) : first;
        probeUrls_ = {first, second, first};
    }
}

NetworkQualityMonitorImpl::~NetworkQualityMonitorImpl()
{
    timer_->cancel();
}

void NetworkQualityMonitorImpl::start()
{
    statusSubscription_.cancel();
    kind_ = statusHandler_->currentStatus() == NetworkStatus::none ? NetworkStatus::none : NetworkStatus::wifi;
    schedule();
    // Subscribed last: the stream hands over its latest status at once, and
    // that status is compared with the kind just set.
    statusSubscription_ = statusHandler_->networkStatusStream().listen([this](const NetworkStatus& s) { onStatus(s); });
}

NetworkQuality NetworkQualityMonitorImpl::classify(std::optional<int> latency)
{
    if (!latency) return NetworkQuality::critical;
    if (*latency <= kGoodUpToMs) return NetworkQuality::good;
    if (*latency <= kPoorUpToMs) return NetworkQuality::poor;
    return NetworkQuality::critical;
}

void NetworkQualityMonitorImpl::schedule()
{
    timer_->cancel();
    const int delay = currentQuality().quality == NetworkQuality::good ? kGoodIntervalMs : kBadIntervalMs;
    timer_->start(delay, [this] { measure(); });
}

void NetworkQualityMonitorImpl::measure()
{
    if (kind_ == NetworkStatus::none) {
        publish(NetworkQuality::none, std::nullopt);
        return;
    }
    probeNext(std::make_shared<Measurement>());
}

void NetworkQualityMonitorImpl::probeNext(std::shared_ptr<Measurement> m)
{
    if (m->next >= probeUrls_.size()) {
        std::optional<int> latency;
        if (!m->answers.isEmpty()) {
            qint64 sum = 0;
            for (int a : m->answers) sum += a;
            latency = static_cast<int>(sum / m->answers.size());
        }
        finish(latency);
        return;
    }
    const QString url = probeUrls_.at(m->next++);
    std::weak_ptr<int> alive = alive_;
    prober_->probe(url, [this, alive, m](std::optional<int> elapsed) {
        if (alive.expired()) return;
        if (elapsed) m->answers << *elapsed;
        probeNext(m);
    });
}

void NetworkQualityMonitorImpl::finish(std::optional<int> latency)
{
    const NetworkQuality quality = classify(latency);
    ++samples_;
    if (samples_ > 1) {
        if (quality == NetworkQuality::good) {
            badSamples_ = 0;
            publish(quality, latency);
        } else if (++badSamples_ >= 2) {
            publish(quality, latency);
        }
    }
    schedule();
}

void NetworkQualityMonitorImpl::onStatus(NetworkStatus status)
{
    const NetworkStatus previous = kind_;
    kind_ = status;
    if (status == NetworkStatus::none) {
        publish(NetworkQuality::none, std::nullopt);
        timer_->cancel();
    } else if (status != previous) {
        timer_->cancel();
        badSamples_ = 0;
        samples_ = 0;
        measure();
    }
}

void NetworkQualityMonitorImpl::publish(NetworkQuality quality, std::optional<int> latency)
{
    stream_.add(NetworkQualityInfo{quality, kind_, latency});
}
