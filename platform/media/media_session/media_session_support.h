#pragma once

#include "platform/core/media_config.h"

#include <QObject>

#include <memory>

typedef struct _GstElement GstElement;

class MediaSessionHub;

// What every part of a media session shares: its settings, the hub its
// GStreamer threads reach it through, the pipeline and its webrtcbin once
// made, and whether the session was disposed of. `owner` is the session
// itself: the context of every timer and queued call of the parts, so that
// none runs after the session is gone. The session owns it and the parts.
struct MediaSessionSupport {
    MediaConfig config;
    std::shared_ptr<MediaSessionHub> hub;
    QObject* owner = nullptr;
    GstElement* pipeline = nullptr;
    GstElement* webrtc = nullptr;
    bool disposed = false;
};
