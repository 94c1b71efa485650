#pragma once

#include <QString>

// Logging for controllers, repositories and REST clients. Trace lines are
// dropped; caught errors become non-fatal reports.
class Logger {
public:
    virtual ~Logger() = default;
    // Trace line; written nowhere.
    virtual void log(const QString& message) = 0;
    // A caught error as a non-fatal report. `report` must carry no secret or
    // personal data. Never fails; a report that cannot be written is lost.
    virtual void error(const QString& report) = 0;
};
