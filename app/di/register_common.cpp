#include "di/injector.h"

#include "data/global_status/global_status.h"
#include "utils/logger_impl.h"

void Injector::registerCommon()
{
    registerSingleton<Logger>([](Injector&) { return std::make_shared<LoggerImpl>(); });
    registerSingleton<GlobalStatus>([](Injector&) { return std::make_shared<GlobalStatus>(); });
}
