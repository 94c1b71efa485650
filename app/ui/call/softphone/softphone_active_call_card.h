#pragma once

#include "ui/call/softphone/softphone_card_frame.h"

class KeyPadAndroidWidget;
class SoftphoneIdentityBlock;
class SoftphonePanelModel;
class SoftphonePillButton;
class SoftphoneRoundControl;
class TXText;

// The main card of a call that is up (either way) or held: who, the
// duration or "On hold", the Mute, Hold, Keypad and Transfer controls, the
// in-call keypad with the digits sent, and a Hang up pill.
class SoftphoneActiveCallCard : public SoftphoneCardFrame {
    Q_OBJECT
public:
    explicit SoftphoneActiveCallCard(SoftphonePanelModel* model, QWidget* parent = nullptr);
    void refresh();

    SoftphoneIdentityBlock* identity() const { return identity_; }
    SoftphoneRoundControl* muteControl() const { return mute_; }
    SoftphoneRoundControl* holdControl() const { return hold_; }
    SoftphoneRoundControl* keypadControl() const { return keypad_; }
    SoftphoneRoundControl* transferControl() const { return transfer_; }
    SoftphonePillButton* hangUpButton() const { return hangUp_; }
    // The in-call keypad and its digits line (hidden while the keypad is closed).
    QWidget* keypadArea() const { return keypadArea_; }
    KeyPadAndroidWidget* keypad() const { return keyPad_; }
    QString digitsShown() const;

    // The transfer dialog, then a blind transfer to the target chosen.
    void openTransfer();

private:
    SoftphonePanelModel* model_;
    SoftphoneIdentityBlock* identity_;
    SoftphoneRoundControl* mute_;
    SoftphoneRoundControl* hold_;
    SoftphoneRoundControl* keypad_;
    SoftphoneRoundControl* transfer_;
    QWidget* keypadArea_;
    TXText* digits_;
    KeyPadAndroidWidget* keyPad_;
    SoftphonePillButton* hangUp_;
};
