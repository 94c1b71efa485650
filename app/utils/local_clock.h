#pragma once

#include <QDateTime>

#include <optional>

// The system time zone's local time for a run of conversions (a page of
// calls, a cache write). The zone is looked up once, when the clock is made;
// each conversion then asks the C library directly instead of having the
// zone's file checked again, which QDateTime does for every local time it
// makes. A clock made after the system zone changed uses the new zone.
//
// Instants from 1970 up to 2038 (the range where the C library is asked);
// others, and anything the library cannot answer, go through QDateTime's
// own conversion.
class LocalClock {
public:
    LocalClock();

    // The zone's offset from UTC, in seconds, at the instant; none outside
    // the range above.
    std::optional<int> offsetAt(qint64 msecsSinceEpoch) const;

    // The instant as the system zone shows it: date() and time() are the
    // local date and time that toLocalTime() gives, and it compares equal
    // to toLocalTime()'s value. Within the range above it carries the zone's
    // offset at that instant (a fixed offset, or UTC for an offset of zero);
    // a local time, an invalid value and instants outside the range are
    // toLocalTime()'s own value.
    QDateTime toLocal(const QDateTime& instant) const;

    // True for a valid local time and for a value that carries the zone's
    // offset at its instant (what toLocal makes): its date() and time() are
    // the local ones.
    bool showsLocalTime(const QDateTime& date) const;
};
