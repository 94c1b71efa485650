#pragma once

#include "platform/core/media_config.h"
#include "platform/sip/media_session.h"

#include <QPair>
#include <QString>

#include <functional>
#include <memory>

// MediaSessionFactory that builds the media engine's factory from the media
// module at the first session (on the calling thread). Without the module no
// session is created: the call fails as it does when media cannot start.
class LazyMediaSessionFactory : public MediaSessionFactory {
public:
    explicit LazyMediaSessionFactory(MediaConfig config);
    ~LazyMediaSessionFactory() override;

    std::unique_ptr<MediaSession> create() override;

    // Read before each session: the capture rate for the network quality of
    // the moment and the chosen devices. Kept here until the engine's factory
    // exists, then handed to it; without a source it uses the configuration.
    void setSampleRateSource(std::function<int()> source);
    void setDeviceSource(std::function<QPair<QString, QString>()> source);

    // The engine's factory once a session was asked for (null before, or
    // without the module).
    MediaSessionFactory* engine() const;

private:
    MediaConfig config_;
    // Until the engine's factory exists.
    std::function<int()> sampleRate_;
    std::function<QPair<QString, QString>()> devices_;
    std::shared_ptr<MediaSessionFactory> engine_;
};
