#pragma once

#include <optional>

// The totals of a report period; a value the service sent but that is not a
// number stays absent.
struct ReportTotalModel {
    std::optional<double> callsReceived;
    std::optional<double> callsAnswered;
    std::optional<double> callsMissed;
    std::optional<double> callsWaiting;
    std::optional<double> averageTalk;
    std::optional<double> longestTalk;
    std::optional<double> averageWait;
    std::optional<double> longestWait;

    // All eight at 0: the value shown offline.
    static ReportTotalModel zero() { return ReportTotalModel{0, 0, 0, 0, 0, 0, 0, 0}; }

    bool operator==(const ReportTotalModel&) const = default;
};
