#include "utils/logger_impl.h"

#include "platform/core/crash_reporter.h"
#include "platform/core/platform_services.h"

void LoggerImpl::log(const QString&)
{
}

void LoggerImpl::error(const QString& report)
{
    if (const auto& reporter = PlatformServices::current().crashReporter) {
        reporter->recordNonFatal(QStringLiteral("Logger"), report);
    }
}
