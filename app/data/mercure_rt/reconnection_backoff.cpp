#include "data/mercure_rt/reconnection_backoff.h"

#include <QRandomGenerator>

#include <algorithm>

ReconnectionBackoff::ReconnectionBackoff(std::function<double()> random) : random_(std::move(random))
{
    if (!random_) random_ = [] { return QRandomGenerator::global()->generateDouble(); };
}

int ReconnectionBackoff::nextDelay(std::optional<int> retryMs, qint64 upMs)
{
    if (upMs >= kStableStreamMs) failures_ = 0;
    const qint64 base = std::clamp<qint64>(retryMs.value_or(kDefaultDelayMs), kMinimumDelayMs, kMaximumDelayMs);
    qint64 delay = base;
    for (int i = 0; i < failures_ && delay < kMaximumDelayMs; ++i) delay *= 2;
    delay = std::min<qint64>(delay, kMaximumDelayMs);
    ++failures_;
    const double stretch = std::clamp(random_(), 0.0, 1.0) * double(delay) / 2;
    return int(delay + qint64(stretch));
}
