#include "utils/local_clock.h"

#include <ctime>

namespace {

// 2^31 seconds: 2038-01-19, the end of the range where QDateTime itself asks
// the C library for local times on every platform.
constexpr qint64 kEndMSecs = (qint64(1) << 31) * 1000;

} // namespace

LocalClock::LocalClock()
{
    // Reads the system zone (TZ, or /etc/localtime when unset). localtime_r
    // below does not check it again.
    tzset();
}

std::optional<int> LocalClock::offsetAt(qint64 msecsSinceEpoch) const
{
    if (msecsSinceEpoch < 0 || msecsSinceEpoch >= kEndMSecs) return std::nullopt;
    const time_t seconds = static_cast<time_t>(msecsSinceEpoch / 1000);
    struct tm local {};
    if (!localtime_r(&seconds, &local)) return std::nullopt;
    return static_cast<int>(local.tm_gmtoff);
}

QDateTime LocalClock::toLocal(const QDateTime& instant) const
{
    if (instant.isValid() && instant.timeSpec() != Qt::LocalTime) {
        const qint64 msecs = instant.toMSecsSinceEpoch();
        if (const std::optional<int> offset = offsetAt(msecs))
            return QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, *offset);
    }
    return instant.toLocalTime();
}

bool LocalClock::showsLocalTime(const QDateTime& date) const
{
    if (!date.isValid()) return false;
    switch (date.timeSpec()) {
    case Qt::LocalTime: return true;
    case Qt::UTC:
    case Qt::OffsetFromUTC: {
        const std::optional<int> offset = offsetAt(date.toMSecsSinceEpoch());
        return offset && *offset == date.offsetFromUtc();
    }
    case Qt::TimeZone: break;
    }
    return false;
}
