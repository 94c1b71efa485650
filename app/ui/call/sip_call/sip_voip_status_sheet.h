#pragma once

#include "ui/call/sip_call/sip_connecting_info_model.h"

#include <QWidget>

#include <functional>

class SoftphonePillButton;
class TXText;

// The VoIP connection sheet: whether the extension is registered and
// connected (fixed when the sheet opens), its number, and the one action
// that changes it: "Unregister extension" or "Register extension".
class SipVoipStatusSheet : public QWidget {
    Q_OBJECT
public:
    // `onAction` runs after the sheet closed (register when it was not active).
    SipVoipStatusSheet(const SipConnectingInfoModel& model, std::function<void(bool wasActive)> onAction,
                       QWidget* parent = nullptr);

    bool active() const { return active_; }
    SoftphonePillButton* actionButton() const { return action_; }
    QWidget* cancelButton() const { return cancel_; }
    // The label tag, or null without a label.
    TXText* labelTag() const { return tag_; }
    QString message() const;

private:
    bool active_;
    SoftphonePillButton* action_;
    QWidget* cancel_;
    TXText* tag_ = nullptr;
    TXText* message_;
};
