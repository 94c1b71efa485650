#include "ui/call/softphone/softphone_call_waiting_card.h"

#include "sip/desktop/desktop_call_waiting.h"
#include "ui/call/call_glyphs.h"
#include "ui/call/call_texts.h"
#include "ui/call/softphone/softphone_card_caption.h"
#include "ui/call/softphone/softphone_other_call_identity.h"
#include "ui/call/softphone/softphone_pill_button.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

SoftphoneCallWaitingCard::SoftphoneCallWaitingCard(DesktopCallWaiting& callWaiting, QWidget* parent)
    : SoftphoneCardFrame(softphoneSlot(&QuorvixColors::success, 60), softphoneSlot(&QuorvixColors::success, 10),
                         parent),
      identity_(new SoftphoneOtherCallIdentity(this))
{
    setObjectName(QStringLiteral("SoftphoneCallWaitingCard"));
    DesktopCallWaiting* service = &callWaiting;
    decline_ = new SoftphonePillButton(CallGlyphs::endCall(), callText(StringKey::decline),
                                       softphoneSlot(&QuorvixColors::error), [service] { service->rejectWaiting(); },
                                       this);
    answer_ = new SoftphonePillButton(CallGlyphs::phone(), callText(StringKey::holdAndAnswer),
                                      softphoneSlot(&QuorvixColors::success), [service] { service->acceptWaiting(); },
                                      this);
    content()->addWidget(new SoftphoneCardCaption(CallGlyphs::callReceived(), callText(StringKey::callWaitingTitle),
                                                  softphoneSlot(&QuorvixColors::success), this));
    content()->addSpacing(10);
    content()->addWidget(identity_);
    content()->addSpacing(12);
    auto* pills = new QHBoxLayout();
    pills->setContentsMargins(0, 0, 0, 0);
    pills->setSpacing(8);
    pills->addWidget(decline_, 1);
    pills->addWidget(answer_, 1);
    content()->addLayout(pills);
}

void SoftphoneCallWaitingCard::setCall(const DesktopOtherCall& call)
{
    identity_->setCall(call.name, call.number, std::nullopt);
}
