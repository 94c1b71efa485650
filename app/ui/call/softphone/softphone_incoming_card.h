#pragma once

#include "ui/call/softphone/softphone_card_frame.h"

class SoftphoneIdentityBlock;
class SoftphonePanelModel;
class SoftphonePillButton;

// The main card while a call rings: "Incoming Call", who calls, and the
// Decline and Accept pills.
class SoftphoneIncomingCard : public SoftphoneCardFrame {
    Q_OBJECT
public:
    explicit SoftphoneIncomingCard(SoftphonePanelModel* model, QWidget* parent = nullptr);
    void refresh();

    SoftphoneIdentityBlock* identity() const { return identity_; }
    SoftphonePillButton* declineButton() const { return decline_; }
    SoftphonePillButton* acceptButton() const { return accept_; }

private:
    SoftphonePanelModel* model_;
    SoftphoneIdentityBlock* identity_;
    SoftphonePillButton* decline_;
    SoftphonePillButton* accept_;
};
