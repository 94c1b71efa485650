#pragma once

#include "domain/models/call_report_extension_model.h"

#include <QList>
#include <QString>

#include <optional>

// The texts of the call report's figures and the totals row of its
// extension table.
class CallReportFigures {
public:
    // A count: rounded to the nearest whole number (halves away from zero),
    // no decimals. A value the service sent that is no number: "–".
    static QString count(const std::optional<double>& value);
    // A number of seconds: rounded down to whole seconds, then 00:59, 59:59,
    // and from an hour 0<hours>:<minutes rounded>. No number: "–".
    static QString duration(const std::optional<double>& seconds);
    // The text of a figure that is not known (a value that is no number, a
    // period whose figures could not be loaded).
    static QString unknown();

    struct Sums {
        qint64 total = 0;
        qint64 inbound = 0;
        qint64 outbound = 0;
        bool operator==(const Sums&) const = default;
    };
    // The sums of `total`, `inbound` and `outbound` over every row.
    static Sums sums(const QList<CallReportExtensionModel>& rows);
};
