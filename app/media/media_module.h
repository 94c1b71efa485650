#pragma once

#include <QString>

struct MediaModuleFactories;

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
    // Starts loading on a worker thread and returns at once.
    static void preload();
    // Why the last load failed ("" when it did not).
    static QString error();
    // The file loaded: "libQuorvixMediaModule.so" in the application
    // library's folder.
    static QString path();

    // For tests: a different file (e.g. a missing one) and a fresh start.
    // The loaded library, if any, stays mapped.
    static void resetForTest(const QString& path);
};
