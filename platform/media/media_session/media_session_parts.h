#pragma once

#include "platform/media/media_session/media_devices.h"
#include "platform/media/media_session/media_ice.h"
#include "platform/media/media_session/media_negotiation.h"
#include "platform/media/media_session/media_path_watch.h"
#include "platform/media/media_session/media_pipeline.h"
#include "platform/media/media_session/media_receive_path.h"
#include "platform/media/media_session/media_send_path.h"
#include "platform/media/media_session/media_session_support.h"
#include "platform/media/media_session/media_statistics.h"

// The parts of one media session, made in this order (each holds the ones
// it talks to; the devices and the sending path hold each other) and
// reached from GStreamer's threads through the hub's post().
struct MediaSessionParts {
    MediaSessionParts(MediaConfig config, QObject* owner);
    ~MediaSessionParts();
    MediaSessionParts(const MediaSessionParts&) = delete;
    MediaSessionParts& operator=(const MediaSessionParts&) = delete;

    MediaSessionSupport support;
    MediaDevices devices;
    MediaSendPath send;
    MediaReceivePath receive;
    MediaPathWatch watch;
    MediaIce ice;
    MediaPipeline pipeline;
    MediaNegotiation negotiation;
    MediaStatistics statistics;
};
