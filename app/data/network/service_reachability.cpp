#include "data/network/service_reachability.h"

#include "data/network/network_quality_monitor.h"
#include "domain/exceptions/app_error.h"
#include "domain/exceptions/server_exception.h"

ServiceReachability::ServiceReachability(std::shared_ptr<NetworkQualityMonitor> monitor) : monitor_(std::move(monitor))
{
    if (!monitor_) return;
    // The monitor's stream hands over its latest sample at once: it sets the
    // state (nothing waits yet).
    samples_ = monitor_->qualityStream().listen([this](const NetworkQualityInfo& sample) { onSample(sample); });
}

void ServiceReachability::stop()
{
    samples_.cancel();
    waiting_ = nullptr;
}

void ServiceReachability::onSample(const NetworkQualityInfo& sample)
{
    if (unanswered(sample) && reachable_.value()) reachable_.add(false);
    if (!answered(sample)) return;
    if (!reachable_.value()) reachable_.add(true);
    if (!waiting_) return;
    auto then = std::move(waiting_);
    waiting_ = nullptr;
    then();
}

bool ServiceReachability::passesWhenServiceAnswers(const AppError& error)
{
    const auto* answered = error.as<ServerException>();
    return !(answered && answered->hasCode() && answered->code() >= 400 && answered->code() < 500);
}
