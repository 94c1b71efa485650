#include "sip/sip_stack_call_impl.h"

#include "platform/sip/sip_call.h"

SipStackCallImpl::SipStackCallImpl(SipCall* call) : SipStackCall(call), call_(call)
{
}

SipStackCall::Direction SipStackCallImpl::direction() const
{
    return call_ && call_->direction() == SipCall::Direction::Outgoing ? Direction::Outgoing : Direction::Incoming;
}

QString SipStackCallImpl::remoteUser() const
{
    return call_ ? call_->remoteUser() : QString();
}

QString SipStackCallImpl::remoteDisplayName() const
{
    return call_ ? call_->remoteDisplayName() : QString();
}

bool SipStackCallImpl::isLocalHold() const
{
    return call_ && call_->isLocalHold();
}

bool SipStackCallImpl::isRemoteHold() const
{
    return call_ && call_->isRemoteHold();
}

bool SipStackCallImpl::hasMedia() const
{
    return call_ && call_->media();
}

MediaSession::IceState SipStackCallImpl::iceState() const
{
    return hasMedia() ? call_->media()->iceState() : MediaSession::IceState::New;
}

void SipStackCallImpl::setIceStateListener(IceListener listener)
{
    if (hasMedia() && call_->state() != SipCall::State::Terminated) call_->media()->setIceStateListener(std::move(listener));
}

MediaSession::MissingDevices SipStackCallImpl::missingDevices() const
{
    return hasMedia() ? call_->media()->missingDevices() : MediaSession::MissingDevices{};
}

void SipStackCallImpl::setMissingDevicesListener(DevicesListener listener)
{
    if (hasMedia() && call_->state() != SipCall::State::Terminated)
        call_->media()->setMissingDevicesListener(std::move(listener));
}

void SipStackCallImpl::answer()
{
    if (call_) call_->answer();
}

void SipStackCallImpl::hangUp(int statusCode)
{
    if (call_) call_->hangUp(statusCode);
}

void SipStackCallImpl::hold()
{
    if (call_) call_->hold();
}

void SipStackCallImpl::unhold()
{
    if (call_) call_->unhold();
}

void SipStackCallImpl::mute(bool muted)
{
    if (call_) call_->mute(muted);
}

void SipStackCallImpl::sendDtmf(const QString& tones)
{
    if (call_) call_->sendDtmf(tones);
}

void SipStackCallImpl::refer(const QString& target)
{
    if (call_) call_->refer(target);
}
