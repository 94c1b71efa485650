/*
 * Turns closing the main window into minimising it, and offers the tray icon and a shortcut as
 * ways back and out. init connects the window manager and tray to onWindowClose, open and quit
 * through callbacks that capture this object, so it must outlive them. quit unregisters the SIP
 * side, pauses if that call went through, and hands over to teardown. The two flags make init and
 * quit one-time steps. Failures are logged; in teardown one also ends the process.
 */
#include "utils/desktop/desktop_app_window.h"

#include "di/injector.h"
#include "platform/core/platform_services.h"
#include "platform/core/tray_service.h"
#include "platform/core/window_manager.h"
#include "res/strings/custom_localizations_delegate.h"
#include "sip/sip_call_manager.h"
#include "utils/first_frame.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <stdexcept>

namespace {
const char* const kTrayIcon = ":/assets/images/tray_icon.svg";

// Rethrows the stored exception to get its type back, so that a catch-all block can still log the
// message of a standard exception.
QString describe(const std::exception_ptr& p)
{
    try {
        std::rethrow_exception(p);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}
} // namespace

DesktopAppWindow& DesktopAppWindow::instance()
{
    // Starts without services; init takes them from PlatformServices.
    static DesktopAppWindow window;
    return window;
}

DesktopAppWindow::DesktopAppWindow(std::shared_ptr<WindowManager> windowManager, std::shared_ptr<TrayService> tray)
    : windowManager_(std::move(windowManager)), tray_(std::move(tray))
{
}

void DesktopAppWindow::init()
{
    if (initialised_) return;
    // Set before the work, so an init that fails half way is not run again and initialised() still
    // answers true.
    initialised_ = true;
    try {
        // Services given to the constructor stay; just the missing ones come from the platform.
        if (!windowManager_) windowManager_ = PlatformServices::current().windowManager;
        if (!tray_) tray_ = PlatformServices::current().tray;
        if (!windowManager_) throw std::runtime_error("no window manager");

        windowManager_->setMinimumSize(kMinimumSize);
        const QSize size = windowManager_->size();
        // Grows the dimension that falls short and leaves the other: 800 by 900 becomes 960 by
        // 900.
        if (size.width() < kMinimumSize.width() || size.height() < kMinimumSize.height()) {
            windowManager_->setSize(QSize(std::max(size.width(), kMinimumSize.width()),
                                          std::max(size.height(), kMinimumSize.height())));
        }
        windowManager_->setTitleBarHidden(true);
        windowManager_->setPreventClose(true);
        windowManager_->setCloseListener([this] { onWindowClose(); });
        // Without a tray the program must still be able to end.
        windowManager_->setQuitShortcut([this] { quit(); });

        // Comes after the window is set up, so with no tray, closing still minimises and the quit
        // shortcut is in place.
        if (!tray_) throw std::runtime_error("no system tray");
        // The texts are read once here; a later change of stringsBase does not by itself reach the
        // tool tip or the menu.
        const StringsBase* strings = CustomLocalizationsDelegate::stringsBase;
        tray_->setIcon(QString::fromLatin1(kTrayIcon));
        tray_->setToolTip(strings->appName());
        tray_->setMenu({{QStringLiteral("open"), strings->openApp()},
                        {QString(), QString()},
                        {QStringLiteral("quit"), strings->quitApp()}});
        tray_->setListeners(
            [this](TrayService::Event event) {
                if (event == TrayService::Event::LeftButtonDown) open();
                else if (event == TrayService::Event::RightButtonDown) tray_->popUpMenu();
            },
            [this](const QString& key) {
                bool found = false;
                // A key is acted on only while the tray's current menu holds it. The entry with an
                // empty key can never match.
                for (const auto& item : tray_->menu()) found = found || (!item.key.isEmpty() && item.key == key);
                if (!found) return;
                if (key == QLatin1String("open")) open();
                else if (key == QLatin1String("quit")) quit();
            });
    } catch (...) {
        qInfo().noquote() << "[DesktopAppWindow] init error: " + describe(std::current_exception());
    }
}

void DesktopAppWindow::onWindowClose()
{
    // Once quitting has begun, a close request during the pause no longer minimises the window.
    if (quitting_) return;
    qInfo().noquote() << "[DesktopAppWindow] close → minimize";
    if (windowManager_) windowManager_->minimize();
}

void DesktopAppWindow::open()
{
    // Start-up is still running: the first page shows the window when it
    // exists; showing it now would show an empty window.
    if (FirstFrame::held()) return;
    try {
        if (!windowManager_) throw std::runtime_error("no window manager");
        if (windowManager_->isMinimized()) windowManager_->restore();
        windowManager_->show();
        windowManager_->focus();
    } catch (...) {
        qInfo().noquote() << "[DesktopAppWindow] open error: " + describe(std::current_exception());
    }
}

void DesktopAppWindow::quit()
{
    if (quitting_) return;
    // Set before anything else, so a second request during the pause cannot unregister again or
    // schedule another teardown.
    quitting_ = true;
    qInfo().noquote() << "[DesktopAppWindow] quit requested";
    // Stays false when there is no injector or the call throws; there is then nothing to wait for
    // and teardown runs at once.
    bool unregistering = false;
    if (Injector* injector = Injector::instance()) {
        try {
            injector->getDependency<SipCallManager>()->unregister();
            unregistering = true;
        } catch (...) {
            qInfo().noquote() << "[DesktopAppWindow] unregister skipped: " + describe(std::current_exception());
        }
    }
    if (unregistering) {
        // Give the unregistration a moment to reach the registrar.
        QTimer::singleShot(kQuitPauseMs, [this] { teardown(); });
    } else {
        teardown();
    }
}

void DesktopAppWindow::teardown()
{
    try {
        if (tray_) tray_->destroy();
        if (!windowManager_) throw std::runtime_error("no window manager");
        // The steps undo init: first the tray icon, then the close prevention, then the window
        // itself.
        windowManager_->setPreventClose(false);
        windowManager_->destroy();
    } catch (...) {
        qInfo().noquote() << "[DesktopAppWindow] quit error: " + describe(std::current_exception());
        // A handler that returns lets teardown return too. std::_Exit runs no destructors and no
        // atexit handlers, so nothing half torn down is touched again.
        if (hardExit_) hardExit_(0);
        else std::_Exit(0);
    }
}
