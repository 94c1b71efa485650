#pragma once

#include "ui/call/softphone/softphone_card_frame.h"

class DesktopCallWaiting;
class QBoxLayout;
class SoftphoneOtherCallIdentity;
class SoftphonePillButton;
struct DesktopOtherCall;

// The card of a second call that waits while the user talks: "Call
// waiting", who, and the Decline and "Hold & answer" pills, which run the
// call-waiting service's actions. The pills sit side by side where both
// labels fit, one above the other where they do not (a narrow panel, a
// longer translation).
class SoftphoneCallWaitingCard : public SoftphoneCardFrame {
    Q_OBJECT
public:
    explicit SoftphoneCallWaitingCard(DesktopCallWaiting& callWaiting, QWidget* parent = nullptr);
    void setCall(const DesktopOtherCall& call);

    SoftphoneOtherCallIdentity* identity() const { return identity_; }
    SoftphonePillButton* declineButton() const { return decline_; }
    SoftphonePillButton* answerButton() const { return answer_; }

    // Whether the pills are stacked (their labels do not fit side by side).
    bool pillsStacked() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void layOutPills();

    SoftphoneOtherCallIdentity* identity_;
    QBoxLayout* pills_ = nullptr;
    SoftphonePillButton* decline_;
    SoftphonePillButton* answer_;
};
