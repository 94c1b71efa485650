#pragma once

#include <QSize>

#include <functional>
#include <memory>

class WindowManager;
class TrayService;

// Keeps the program running as a desktop telephone: a minimum window size,
// close-to-minimise, and the tray icon that brings the window back or quits.
class DesktopAppWindow {
public:
    static constexpr QSize kMinimumSize{960, 680};
    static constexpr int kQuitPauseMs = 400;

    static DesktopAppWindow& instance();

    // For tests: a window object over the given services.
    DesktopAppWindow(std::shared_ptr<WindowManager> windowManager, std::shared_ptr<TrayService> tray);

    void init();
    void open();
    void quit();
    void onWindowClose();

    bool initialised() const { return initialised_; }
    bool quitting() const { return quitting_; }

    // Ends the process at once when the orderly teardown fails.
    void setHardExit(std::function<void(int)> hardExit) { hardExit_ = std::move(hardExit); }

private:
    DesktopAppWindow() = default;
    void teardown();

    std::shared_ptr<WindowManager> windowManager_;
    std::shared_ptr<TrayService> tray_;
    bool initialised_ = false;
    bool quitting_ = false;
    std::function<void(int)> hardExit_;
};
