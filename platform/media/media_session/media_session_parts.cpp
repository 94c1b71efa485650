/*
 * Wires the parts of one session together and ties the hub's pointer to their lifetime.
 */
#include "platform/media/media_session/media_session_parts.h"

#include "platform/media/media_session/media_session_hub.h"

// devices receives a reference to send before send is constructed, so its constructor may store it
// but not use it.
MediaSessionParts::MediaSessionParts(MediaConfig config, QObject* owner)
    : support{std::move(config), nullptr, owner},
      devices(support, send),
      send(support, devices),
      watch(support, devices),
      ice(support, watch),
      pipeline(support, ice, send),
      negotiation(support, pipeline, ice, send, watch),
      statistics(support)
{
    support.hub = MediaSessionHub::create(support.config);
    support.hub->parts = this;
    ice.setGatheredHandler([this] { negotiation.finishLocalSdp(); });
}

MediaSessionParts::~MediaSessionParts()
{
    // Calls still queued in the hub find null and do nothing.
    support.hub->parts = nullptr;
}
