#pragma once

#include <memory>

class WindowManager;
class TrayService;
class CrashReporter;
class Preferences;

// The native services the host program hands to the application library.
// Each member is a small interface; the host fills them with the desktop
// implementations and tests with fakes. A member a build does not provide
// stays empty and its users treat that as the service failing.
//
// Services of the original platform with no meaning here: analytics (the
// application makes no calls to it), the system address book (no entries),
// the share sheet and sandbox entitlements.
struct PlatformServices {
    std::shared_ptr<WindowManager> windowManager;
    std::shared_ptr<TrayService> tray;
    std::shared_ptr<CrashReporter> crashReporter;
    std::shared_ptr<Preferences> preferences;

    // The set in force for this process (empty until installed).
    static PlatformServices& current();
    static void install(PlatformServices services);
};
