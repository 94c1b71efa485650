#pragma once

#include "media/media_module_factories.h"

#include <QString>

#include <utility>

// Loads the media module the first time it is needed, so that start-up maps
// neither GStreamer nor Qt Multimedia. The module is looked for next to the
// application library (the build tree and the installed layout alike); a
// missing or broken module is logged once and every media feature then takes
// its normal failure path.
class MediaModule {
public:
    // The module's factories, loading it on first use (any thread; callers
    // wait for a load in progress). Null when the module cannot be loaded.
    static const MediaModuleFactories* factories();
    // Starts loading on a worker thread, which then sets up GStreamer, and
    // returns at once. The application's exit waits for that worker.
    static void preload();
    // Waits for a preload in progress, if any.
    static void finishPreload();
    // Why the last load failed ("" when it did not).
    static QString error();

    // Makes an object with one of the module's factories, loading the module
    // if need be, e.g. make<&MediaModuleFactories::soundPlayer>(). Null when
    // the module (or that factory) is missing: the caller then reports
    // unavailable(...).
    template <auto Factory, typename... Args>
    static auto make(Args&&... args)
    {
        using Made = decltype((std::declval<const MediaModuleFactories&>().*Factory)(std::forward<Args>(args)...));
        const MediaModuleFactories* module = factories();
        if (!module || !(module->*Factory)) return Made();
        return (module->*Factory)(std::forward<Args>(args)...);
    }
    // The failure a stand-in reports without the module: "<what> unavailable:
    // <why the load failed>".
    static QString unavailable(const QString& what);
    // The file loaded: "libQuorvixMediaModule.so" in the application
    // library's folder.
    static QString path();

    // For tests: a different file (e.g. a missing one) and a fresh start
    // (after a preload in progress). The loaded library, if any, stays mapped.
    static void resetForTest(const QString& path);
};
