#pragma once

#include "sip/sip_stack_call.h"

#include <QPointer>

class SipCall;

// SipStackCall on a call of our SIP user agent (platform/sip). It is a child
// of that call and goes with it.
class SipStackCallImpl : public SipStackCall {
public:
    explicit SipStackCallImpl(SipCall* call);

    Direction direction() const override;
    QString remoteUser() const override;
    QString remoteDisplayName() const override;
    bool isLocalHold() const override;
    bool isRemoteHold() const override;
    bool hasMedia() const override;
    MediaSession::IceState iceState() const override;
    void setIceStateListener(IceListener listener) override;
    MediaSession::MissingDevices missingDevices() const override;
    void setMissingDevicesListener(DevicesListener listener) override;
    void answer() override;
    void hangUp(int statusCode) override;
    void hold() override;
    void unhold() override;
    void mute(bool muted) override;
    void sendDtmf(const QString& tones) override;
    void refer(const QString& target) override;

private:
    QPointer<SipCall> call_;
};
