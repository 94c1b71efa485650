#pragma once

typedef struct _GstStructure GstStructure;

// Initialises GStreamer once per process, from any thread.
class GstRuntime {
public:
    static void ensureInitialised();
    // Whether GStreamer was initialised in this process (by whatever means).
    static bool initialised();
    // Whether an element factory of that name is installed.
    static bool hasElement(const char* factory);
    // The loudest channel's RMS (0..1) of a `level` element's message.
    static double levelRms(const GstStructure* level);
};
