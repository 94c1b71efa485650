#include "platform/core/platform_services.h"

#include "platform/core/crash_reporter.h"
#include "platform/core/preferences.h"
#include "platform/core/tray_service.h"
#include "platform/core/window_manager.h"

PlatformServices& PlatformServices::current()
{
    static PlatformServices services;
    return services;
}

void PlatformServices::install(PlatformServices services)
{
    current() = std::move(services);
}
