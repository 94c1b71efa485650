#pragma once

#include "platform/core/crash_reporter.h"

#include <QStringList>

class FakeCrashReporter : public CrashReporter {
public:
    QStringList reports;
    void recordNonFatal(const QString& tag, const QString& message) override { reports << tag + QStringLiteral(": ") + message; }
};
