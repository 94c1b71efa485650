#include "main.h"

#include "app.h"
#include "data/secure/secure_store.h"
#include "di/injector.h"
#include "media/media_preload.h"
#include "platform/core/window_manager.h"
#include "platform/sip/tls_trust.h"
#include "res/strings/language_controller.h"
#include "res/theme/theme_controller.h"
#include "sip/desktop/desktop_incoming_call_notifier.h"
#include "startup_sequence.h"
#include "utils/desktop/desktop_app_window.h"
#include "utils/first_frame.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

void appPrepare()
{
    TlsTrust::prepare();
}

bool appMain(QWidget* mainWindow, PlatformServices services)
{
    // A step may run the event loop while it waits (the keychain), so the
    // tray's quit can destroy the window before the root view is built.
    const QPointer<QWidget> window(mainWindow);
    PlatformServices::install(std::move(services));
    // The TLS library is set up on a worker thread while the window and the
    // registry are built; the first connection waits only for what is left.
    appPrepare();

    StartupSequence::Steps steps;
    steps.holdFirstFrame = [window](StartupSequence::Done done) {
        FirstFrame::hold([window] {
            // The media engine is loaded after the first frame, off the UI thread.
            MediaPreload::afterFirstPaint(window);
            if (const auto& wm = PlatformServices::current().windowManager) wm->show();
        });
        done();
    };
    steps.initWindow = [](StartupSequence::Done done) {
        DesktopAppWindow::instance().init();
        done();
    };
    steps.initNotifier = [](StartupSequence::Done done) {
        if (DesktopIncomingCallNotifier* notifier = DesktopIncomingCallNotifier::instance()) notifier->init(done);
        else done();
    };
    steps.initSecureStore = [](StartupSequence::Done done) {
        SecureStore::instance().init();
        done();
    };
    steps.initInjector = [](StartupSequence::Done done) {
        Injector::initProd();
        done();
    };
    steps.loadTheme = [](StartupSequence::Done done) {
        ThemeController::instance().load();
        done();
    };
    steps.loadLanguage = [](StartupSequence::Done done) {
        LanguageController::instance().load();
        done();
    };
    steps.runRoot = [window](StartupSequence::Done done) {
        if (!window || DesktopAppWindow::instance().quitting()) {
            done();
            return;
        }
        auto* root = new QuorvixApp(window);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(root);
        done();
    };
    StartupSequence::run(steps);
    return !window.isNull();
}
