#include "platform/media/media_session_impl.h"

#include "platform/media/gst_runtime.h"
#include "platform/media/media_session/media_session_hub.h"
#include "platform/media/media_session/media_session_parts.h"

MediaSessionImpl::MediaSessionImpl(MediaConfig config, QObject* parent) : QObject(parent)
{
    GstRuntime::ensureInitialised();
    parts_ = std::make_unique<MediaSessionParts>(std::move(config), this);
}

MediaSessionImpl::~MediaSessionImpl()
{
    dispose();
}

void MediaSessionImpl::createOffer(Direction direction, SdpCallback done)
{
    parts_->negotiation.createOffer(direction, std::move(done));
}

void MediaSessionImpl::createAnswer(const QString& remoteOffer, SdpCallback done)
{
    parts_->negotiation.createAnswer(remoteOffer, std::move(done));
}

void MediaSessionImpl::setRemoteAnswer(const QString& remoteAnswer, DoneCallback done)
{
    parts_->negotiation.setRemoteAnswer(remoteAnswer, std::move(done));
}

MediaSession::IceState MediaSessionImpl::iceState() const
{
    return parts_->watch.reported();
}

void MediaSessionImpl::setIceStateListener(std::function<void(IceState)> listener)
{
    parts_->watch.setListener(std::move(listener));
}

void MediaSessionImpl::setMuted(bool muted)
{
    parts_->send.setMuted(muted);
}

bool MediaSessionImpl::isMuted() const
{
    return parts_->send.muted();
}

void MediaSessionImpl::sendDtmf(QChar tone, int durationMs)
{
    parts_->send.sendDtmf(tone, durationMs);
}

MediaSession::MissingDevices MediaSessionImpl::missingDevices() const
{
    return parts_->devices.missing();
}

void MediaSessionImpl::setMissingDevicesListener(std::function<void(MissingDevices)> listener)
{
    parts_->devices.setListener(std::move(listener));
}

double MediaSessionImpl::receivedLevel() const
{
    return parts_->statistics.receivedLevel();
}

double MediaSessionImpl::sentLevel() const
{
    return parts_->statistics.sentLevel();
}

void MediaSessionImpl::setDtmfListener(std::function<void(QChar)> listener)
{
    parts_->receive.setDtmfListener(std::move(listener));
}

quint64 MediaSessionImpl::receivedPackets() const
{
    return parts_->statistics.receivedPackets();
}

QString MediaSessionImpl::sendCodec() const
{
    return parts_->send.codec();
}

void MediaSessionImpl::readSelectedPair(std::function<void(CandidatePair)> done)
{
    parts_->statistics.readSelectedPair(std::move(done));
}

bool MediaSessionImpl::isDisposed() const
{
    return parts_->support.disposed;
}

int MediaSessionImpl::pipelinesBeingReleased()
{
    return MediaIce::pipelinesBeingReleased();
}

// Nothing of the session answers any more: no timer, no listener, no
// pending callback; the pipeline stops and is freed once its relays are
// released.
void MediaSessionImpl::dispose()
{
    MediaSessionParts& p = *parts_;
    if (p.support.disposed) return;
    p.support.disposed = true;
    p.support.hub->parts = nullptr;
    p.ice.stop();
    p.watch.stop();
    p.devices.stop();
    p.negotiation.stop();
    p.receive.stop();
    p.send.stopDtmf();
    p.pipeline.close();
    p.watch.close();
}
