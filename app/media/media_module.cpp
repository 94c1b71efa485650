#include "media/media_module.h"

#include "media/media_module_factories.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

#include <mutex>
#include <thread>

namespace {

struct State {
    std::mutex mutex;
    bool tried = false;
    const MediaModuleFactories* factories = nullptr;
    QString error;
    QString path;
    std::thread preloader;
};

// Never destroyed: a preload still running at exit must not find it gone.
State& state()
{
    static State* s = new State;
    return *s;
}

// The folder of the library this code is in (libApp.so), whatever the
// current directory or the executable's location.
QString ownFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&ownFolder), &info) == 0 || !info.dli_fname) return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

QString defaultPath()
{
    return ownFolder() + QStringLiteral("/libQuorvixMediaModule.so");
}

// Loads under the caller's lock.
void load(State& s)
{
    if (s.tried) return;
    s.tried = true;
    if (s.path.isEmpty()) s.path = defaultPath();
    QLibrary library(s.path);
    QString failure;
    if (!library.load()) {
        failure = library.errorString();
    } else if (auto entry = reinterpret_cast<QuorvixMediaModuleEntry>(library.resolve(QUORVIX_MEDIA_MODULE_ENTRY))) {
        const MediaModuleFactories* factories = entry();
        if (factories && factories->abi == MediaModuleFactories::kAbi) s.factories = factories;
        else failure = QStringLiteral("the module does not match this build");
    } else {
        failure = library.errorString();
    }
    // The library is never unloaded: objects it made live to the end.
    if (!s.factories) {
        s.error = failure;
        qWarning().noquote() << "[Media] cannot load the media module" << s.path + QLatin1Char(':') << failure
                             << "- calls, sounds and audio devices are unavailable";
    }
}

} // namespace

const MediaModuleFactories* MediaModule::factories()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    load(s);
    return s.factories;
}

void MediaModule::preload()
{
    // The worker is joined, not detached: it runs inside Qt (the library
    // load, the libraries' own initialisers, the warning) and GStreamer's
    // initialisation, and the application's clean-up must not tear Qt down
    // under it. A quit in that moment waits for the rest of the load.
    static std::once_flag waitAtExit;
    std::call_once(waitAtExit, [] {
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, &MediaModule::finishPreload);
        // An application destroyed without its event loop ending (a quit
        // during start-up).
        qAddPostRoutine(&MediaModule::finishPreload);
    });
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.tried || s.preloader.joinable()) return;
    s.preloader = std::thread([] {
        // GStreamer's set-up (the plugin registry) is done here too, so the
        // first call does not pay for it on the UI thread.
        const MediaModuleFactories* module = factories();
        if (module && module->warmUp) module->warmUp();
    });
}

void MediaModule::finishPreload()
{
    State& s = state();
    std::thread worker;
    {
        std::lock_guard lock(s.mutex);
        worker = std::move(s.preloader);
    }
    if (worker.joinable()) worker.join();
}

QString MediaModule::error()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.error;
}

QString MediaModule::unavailable(const QString& what)
{
    return what + QStringLiteral(" unavailable: ") + error();
}

QString MediaModule::path()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.path.isEmpty() ? defaultPath() : s.path;
}

void MediaModule::resetForTest(const QString& path)
{
    finishPreload();
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.tried = false;
    s.factories = nullptr;
    s.error.clear();
    s.path = path;
}
