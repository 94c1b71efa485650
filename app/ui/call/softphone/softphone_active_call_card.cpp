/*
 * Lays out the card of a current call and passes its controls on to the panel model or to the call
 * controller behind it. The buttons change no widget themselves: mute, hold and keypad presses go
 * out through the model, and the refresh method reads the resulting state back into the card. The
 * constructor does not call it, so identity and control states are filled in only once it has run.
 * Transfer is the exception, since it opens a dialog first and acts on the answer.
 */
#include "ui/call/softphone/softphone_active_call_card.h"

#include "ui/base/text/tx_text.h"
#include "ui/call/android_keypad/key_pad_android_widget.h"
#include "ui/call/call_glyphs.h"
#include "ui/call/call_texts.h"
#include "ui/call/sip_call/sip_bloc.h"
#include "ui/call/softphone/softphone_identity_block.h"
#include "ui/call/softphone/softphone_panel_model.h"
#include "ui/call/softphone/softphone_pill_button.h"
#include "ui/call/softphone/softphone_round_control.h"
#include "ui/call/transfer/transfer_dialog.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {
// Stands in the digits line while no tones have been sent.
const QString kNoDigits = QStringLiteral("•••");
}

SoftphoneActiveCallCard::SoftphoneActiveCallCard(SoftphonePanelModel* model, QWidget* parent)
    : SoftphoneCardFrame(parent), model_(model), identity_(new SoftphoneIdentityBlock(this))
{
    setObjectName(QStringLiteral("SoftphoneActiveCallCard"));
    mute_ = new SoftphoneRoundControl(callText(StringKey::mute), [model] { model->bloc().muteAction(); }, this);
    hold_ = new SoftphoneRoundControl(callText(StringKey::hold), [model] { model->bloc().holdAction(); }, this);
    // This member is the round toggle; the one spelled with a capital P is the key pad that it
    // shows or hides.
    keypad_ = new SoftphoneRoundControl(callText(StringKey::keyPad), [model] { model->toggleKeypad(); }, this);
    transfer_ = new SoftphoneRoundControl(callText(StringKey::transfer), [this] { openTransfer(); }, this);
    hold_->setGlyph(CallGlyphs::pause());
    keypad_->setGlyph(CallGlyphs::dialPad());
    transfer_->setGlyph(CallGlyphs::callForwarded());

    content()->addWidget(identity_);
    content()->addSpacing(14);
    auto* controls = new QHBoxLayout();
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(0);
    // A stretch goes before each control but the first, so the outer two sit at the row's edges
    // and the free space is shared between them.
    for (SoftphoneRoundControl* c : {mute_, hold_, keypad_, transfer_}) {
        if (c != mute_) controls->addStretch(1);
        controls->addWidget(c);
    }
    content()->addLayout(controls);

    keypadArea_ = new QWidget(this);
    auto* keypadColumn = new QVBoxLayout(keypadArea_);
    keypadColumn->setContentsMargins(0, 10, 0, 0);
    keypadColumn->setSpacing(4);
    TXText::Style digitsStyle;
    digitsStyle.size = 20;
    digitsStyle.letterSpacing = 3;
    digitsStyle.tabularFigures = true;
    digitsStyle.maxLines = 1;
    digitsStyle.alignment = Qt::AlignCenter;
    digits_ = new TXText(kNoDigits, digitsStyle, keypadArea_);
    // A key only sends its tone through the model; the digits line changes when the next refresh
    // reads the digits back. The second callback does nothing here.
    keyPad_ = new KeyPadAndroidWidget([model](const QString& key) { model->sendTone(key); },
                                      [](const QString&) {}, false, keypadArea_);
    keypadColumn->addWidget(digits_);
    keypadColumn->addWidget(keyPad_);
    keypadArea_->hide();
    content()->addWidget(keypadArea_);

    content()->addSpacing(14);
    hangUp_ = new SoftphonePillButton(CallGlyphs::endCall(), callText(StringKey::hangUpAction),
                                      softphoneSlot(&QuorvixColors::error), [model] { model->bloc().handUpCall(); },
                                      this);
    content()->addWidget(hangUp_);
}

// Copies the model's state into the widgets and can be repeated freely, as it sets each value
// outright instead of toggling it.
void SoftphoneActiveCallCard::refresh()
{
    const SipCallModelRef& call = model_->currentCall();
    // Without a current call both flags are false, so the card shows the duration text and unlit
    // mute and hold controls.
    const bool onHold = call && call->hold;
    const bool muted = call && call->mute;
    const QString name = model_->displayName();
    if (onHold) {
        identity_->setIdentity(name, SoftphonePanelModel::initials(name), model_->displayNumber(),
                               callStrings().onHoldStatus(), &QuorvixColors::warning);
    } else {
        identity_->setIdentity(name, SoftphonePanelModel::initials(name), model_->displayNumber(),
                               model_->durationText());
    }
    mute_->setGlyph(muted ? CallGlyphs::microphoneOff() : CallGlyphs::microphone());
    mute_->setActive(muted);
    hold_->setActive(onHold);
    keypad_->setActive(model_->keypadShown());
    transfer_->setActive(false);
    keypadArea_->setVisible(model_->keypadShown());
    const QString sent = model_->dtmfDigits();
    digits_->setText(sent.isEmpty() ? kNoDigits : sent);
}

// Returns the text as displayed, so before the first tone this is the placeholder and not an empty
// string.
QString SoftphoneActiveCallCard::digitsShown() const
{
    return digits_->text();
}

void SoftphoneActiveCallCard::openTransfer()
{
    // The dialog's answer may come after the model is gone, so the callback holds a guarded
    // pointer and not the card. An empty target starts no transfer.
    QPointer<SoftphonePanelModel> model(model_);
    showTransferDialog(this, [model](const QString& target) {
        if (model && !target.isEmpty()) model->bloc().transfer(target);
    });
}
