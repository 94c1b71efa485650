#pragma once

#include "ui/call/softphone/softphone_card_frame.h"

class DesktopCallWaiting;
class SoftphoneOtherCallIdentity;
class SoftphonePillButton;
struct DesktopOtherCall;

// The card of a second call that waits while the user talks: "Call
// waiting", who, and the Decline and "Hold & answer" pills, which run the
// call-waiting service's actions.
class SoftphoneCallWaitingCard : public SoftphoneCardFrame {
    Q_OBJECT
public:
    explicit SoftphoneCallWaitingCard(DesktopCallWaiting& callWaiting, QWidget* parent = nullptr);
    void setCall(const DesktopOtherCall& call);

    SoftphoneOtherCallIdentity* identity() const { return identity_; }
    SoftphonePillButton* declineButton() const { return decline_; }
    SoftphonePillButton* answerButton() const { return answer_; }

private:
    SoftphoneOtherCallIdentity* identity_;
    SoftphonePillButton* decline_;
    SoftphonePillButton* answer_;
};
