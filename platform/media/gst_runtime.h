#pragma once

// Initialises GStreamer once per process, from any thread.
class GstRuntime {
public:
    static void ensureInitialised();
    // Whether an element factory of that name is installed.
    static bool hasElement(const char* factory);
};
