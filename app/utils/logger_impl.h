#pragma once

#include "utils/logger.h"

class LoggerImpl : public Logger {
public:
    void log(const QString& message) override;
    void error(const QString& report) override;
};
