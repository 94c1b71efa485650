#pragma once

#include "utils/logger.h"

#include <QStringList>

// A logger that keeps what it is told, for tests that check the log.
class RecordingLogger : public Logger {
public:
    QStringList logs;
    QStringList errors;
    void log(const QString& message) override { logs << message; }
    void error(const QString& report) override { errors << report; }
};
