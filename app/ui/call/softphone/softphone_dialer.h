#pragma once

#include "ui/call/softphone/softphone_card_frame.h"

class DesktopToolbarButton;
class KeyPadAndroidWidget;
class QLineEdit;
class SoftphonePanelModel;
class SoftphonePillButton;

// The main card when there is no call: the number being dialled (only 0-9,
// "*", "#" and "+" are kept), a backspace button while it is not empty, the
// keypad (a long press on "0" gives "+") and the Call pill. Enter in the
// field calls too.
class SoftphoneDialer : public SoftphoneCardFrame {
    Q_OBJECT
public:
    explicit SoftphoneDialer(SoftphonePanelModel* model, QWidget* parent = nullptr);
    void refresh();

    QLineEdit* input() const { return input_; }
    DesktopToolbarButton* backspaceButton() const { return backspace_; }
    KeyPadAndroidWidget* keypad() const { return keypad_; }
    SoftphonePillButton* callButton() const { return call_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    SoftphonePanelModel* model_;
    QLineEdit* input_;
    DesktopToolbarButton* backspace_;
    QWidget* balance_;
    KeyPadAndroidWidget* keypad_;
    SoftphonePillButton* call_;
};
