#pragma once

#include "data/converters/call_converter.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <cmath>
#include <exception>
#include <optional>

// Comparing what two readers of a call-history page give (the unit tests and
// the fuzzer of the page readers).

// What a reader gives: the calls, or the error it raised.
struct CallPageOutcome {
    std::optional<QList<std::optional<Call>>> calls;
    QString error;
};

template <typename Read>
CallPageOutcome callPageOutcome(Read read)
{
    try {
        return {read(), QString()};
    } catch (const std::exception& e) {
        return {std::nullopt, QString::fromUtf8(e.what())};
    }
}

// A date with its kind and offset, so that equal instants of another kind differ.
inline QString callDateForm(const std::optional<QDateTime>& date)
{
    if (!date) return QStringLiteral("none");
    return QStringLiteral("%1 kind %2 offset %3")
        .arg(date->toString(Qt::ISODateWithMs))
        .arg(int(date->timeSpec()))
        .arg(date->offsetFromUtc());
}

inline bool sameCallDate(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b)
{
    if (a.has_value() != b.has_value()) return false;
    return !a || (*a == *b && callDateForm(a) == callDateForm(b));
}

// The first way the two calls differ (every member, the cache text, the
// dates' kind and offset, the duration's sign), or null when they do not.
inline const char* callDifference(const Call& a, const Call& b)
{
    if (!(a == b)) return "members";
    if (CallConverter::callToJsonText(a) != CallConverter::callToJsonText(b)) return "cache text";
    if (!sameCallDate(a.startStamp, b.startStamp)) return "start date";
    if (!sameCallDate(a.endStamp, b.endStamp)) return "end date";
    if (std::signbit(a.duration) != std::signbit(b.duration)) return "duration sign";
    if (a.callBlock.has_value() != b.callBlock.has_value()) return "call block";
    if (a.callBlock && !sameCallDate(a.callBlock->dateAdded, b.callBlock->dateAdded)) return "call block date";
    return nullptr;
}
