#pragma once

#include "ui/call/softphone/softphone_card_frame.h"

class DesktopCallWaiting;
class SoftphoneOtherCallIdentity;
class SoftphoneSmallAction;
struct DesktopOtherCall;

// The card of the call put on hold for another one: who, "On hold", and the
// small Swap and Hang up actions of the call-waiting service.
class SoftphoneHeldCallCard : public SoftphoneCardFrame {
    Q_OBJECT
public:
    explicit SoftphoneHeldCallCard(DesktopCallWaiting& callWaiting, QWidget* parent = nullptr);
    void setCall(const DesktopOtherCall& call);

    SoftphoneOtherCallIdentity* identity() const { return identity_; }
    SoftphoneSmallAction* swapButton() const { return swap_; }
    SoftphoneSmallAction* hangUpButton() const { return hangUp_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    SoftphoneOtherCallIdentity* identity_;
    SoftphoneSmallAction* swap_;
    SoftphoneSmallAction* hangUp_;
    QString name_;
    QString number_;
};
