/*
 * Turns optional figures into display text and adds up the extension rows; both formatters share
 * one check that sends missing values to the same dash.
 */
#include "ui/settings/call_report/call_report_figures.h"

#include "utils/calendar.h"

#include <cmath>
#include <limits>

namespace {
// Large enough for any real figure, small enough to convert safely.
constexpr double kLargest = 1e15;
}  // namespace

QString CallReportFigures::unknown()
{
    return QString(QChar(0x2013));
}

QString CallReportFigures::count(const std::optional<double>& value)
{
    // Checked before rounding, because llround has no defined result for NaN, infinity or values
    // beyond its range.
    if (!value || !std::isfinite(*value) || std::fabs(*value) > kLargest) return unknown();
    return QString::number(std::llround(*value));
}

QString CallReportFigures::duration(const std::optional<double>& seconds)
{
    if (!seconds || !std::isfinite(*seconds) || std::fabs(*seconds) > kLargest) return unknown();
    return Calendar::secondsToDurationStringPlayFormat(static_cast<qint64>(std::floor(*seconds)));
}

CallReportFigures::Sums CallReportFigures::sums(const QList<CallReportExtensionModel>& rows)
{
    // The sums start at zero, so an empty list gives zeros.
    Sums sums;
    for (const CallReportExtensionModel& row : rows) {
        sums.total += row.total;
        sums.inbound += row.inbound;
        sums.outbound += row.outbound;
    }
    return sums;
}
