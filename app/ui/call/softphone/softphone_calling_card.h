#pragma once

#include "ui/call/softphone/softphone_card_frame.h"

class SoftphoneIdentityBlock;
class SoftphonePanelModel;
class SoftphonePillButton;

// The main card while a call is being placed: who is called, "Calling…"
// and a Hang up pill.
class SoftphoneCallingCard : public SoftphoneCardFrame {
    Q_OBJECT
public:
    explicit SoftphoneCallingCard(SoftphonePanelModel* model, QWidget* parent = nullptr);
    void refresh();

    SoftphoneIdentityBlock* identity() const { return identity_; }
    SoftphonePillButton* hangUpButton() const { return hangUp_; }

private:
    SoftphonePanelModel* model_;
    SoftphoneIdentityBlock* identity_;
    SoftphonePillButton* hangUp_;
};
