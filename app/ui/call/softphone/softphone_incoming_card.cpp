#include "ui/call/softphone/softphone_incoming_card.h"

#include "ui/call/call_glyphs.h"
#include "ui/call/call_texts.h"
#include "ui/call/sip_call/sip_bloc.h"
#include "ui/call/softphone/softphone_card_caption.h"
#include "ui/call/softphone/softphone_identity_block.h"
#include "ui/call/softphone/softphone_panel_model.h"
#include "ui/call/softphone/softphone_pill_button.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

SoftphoneIncomingCard::SoftphoneIncomingCard(SoftphonePanelModel* model, QWidget* parent)
    : SoftphoneCardFrame(softphoneSlot(&QuorvixColors::success, 60), softphoneSlot(&QuorvixColors::success, 10),
                         parent),
      model_(model), identity_(new SoftphoneIdentityBlock(this)),
      decline_(new SoftphonePillButton(CallGlyphs::endCall(), callText(StringKey::decline),
                                       softphoneSlot(&QuorvixColors::error), [model] { model->bloc().handUpCall(); },
                                       this)),
      accept_(new SoftphonePillButton(CallGlyphs::phone(), callText(StringKey::accept),
                                      softphoneSlot(&QuorvixColors::success), [model] { model->bloc().pickUpCall(); },
                                      this))
{
    setObjectName(QStringLiteral("SoftphoneIncomingCard"));
    content()->addWidget(new SoftphoneCardCaption(CallGlyphs::callReceived(), callText(StringKey::incomingCall),
                                                  softphoneSlot(&QuorvixColors::success), this));
    content()->addSpacing(10);
    content()->addWidget(identity_);
    content()->addSpacing(14);
    auto* pills = new QHBoxLayout();
    pills->setContentsMargins(0, 0, 0, 0);
    pills->setSpacing(8);
    pills->addWidget(decline_, 1);
    pills->addWidget(accept_, 1);
    content()->addLayout(pills);
}

void SoftphoneIncomingCard::refresh()
{
    const QString name = model_->displayName();
    identity_->setIdentity(name, SoftphonePanelModel::initials(name), model_->displayNumber());
}
