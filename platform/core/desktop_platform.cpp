#include "platform/core/desktop_platform.h"

#include "platform/core/file_crash_reporter.h"
#include "platform/core/qt_window_manager.h"
#include "platform/core/settings_preferences.h"
#include "platform/core/system_tray_service.h"

PlatformServices createDesktopPlatformServices(QWidget* window)
{
    PlatformServices services;
    services.windowManager = std::make_shared<QtWindowManager>(window);
    services.tray = std::make_shared<SystemTrayService>();
    services.crashReporter = std::make_shared<FileCrashReporter>(FileCrashReporter::defaultPath());
    services.preferences = std::make_shared<SettingsPreferences>();
    return services;
}
