/*
 * Shows who is being called above a hang-up pill. The pill acts on the model's call controller,
 * while name and number reach the card only through its refresh method.
 */
#include "ui/call/softphone/softphone_calling_card.h"

#include "ui/call/call_glyphs.h"
#include "ui/call/call_texts.h"
#include "ui/call/sip_call/sip_bloc.h"
#include "ui/call/softphone/softphone_identity_block.h"
#include "ui/call/softphone/softphone_panel_model.h"
#include "ui/call/softphone/softphone_pill_button.h"

#include <QVBoxLayout>

// The constructor leaves the identity unfilled, so a refresh is needed before the card shows a
// name.
SoftphoneCallingCard::SoftphoneCallingCard(SoftphonePanelModel* model, QWidget* parent)
    : SoftphoneCardFrame(parent), model_(model), identity_(new SoftphoneIdentityBlock(this)),
      hangUp_(new SoftphonePillButton(CallGlyphs::endCall(), callText(StringKey::hangUpAction),
                                      softphoneSlot(&QuorvixColors::error), [model] { model->bloc().handUpCall(); },
                                      this))
{
    setObjectName(QStringLiteral("SoftphoneCallingCard"));
    content()->addWidget(identity_);
    content()->addSpacing(14);
    content()->addWidget(hangUp_);
}

void SoftphoneCallingCard::refresh()
{
    const QString name = model_->displayName();
    // The initials are derived from the same name that is shown, and the status text is fixed, as
    // this card has no duration or hold state.
    identity_->setIdentity(name, SoftphonePanelModel::initials(name), model_->displayNumber(),
                           callStrings().callingStatus());
}
