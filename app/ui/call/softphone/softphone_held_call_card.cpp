#include "ui/call/softphone/softphone_held_call_card.h"

#include "sip/desktop/desktop_call_waiting.h"
#include "ui/call/call_glyphs.h"
#include "ui/call/call_texts.h"
#include "ui/call/softphone/softphone_other_call_identity.h"
#include "ui/call/softphone/softphone_small_action.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

SoftphoneHeldCallCard::SoftphoneHeldCallCard(DesktopCallWaiting& callWaiting, QWidget* parent)
    : SoftphoneCardFrame(softphoneSlot(&QuorvixColors::warning, 40), softphoneSlot(&QuorvixColors::warning, 8),
                         parent),
      identity_(new SoftphoneOtherCallIdentity(this))
{
    setObjectName(QStringLiteral("SoftphoneHeldCallCard"));
    DesktopCallWaiting* service = &callWaiting;
    swap_ = new SoftphoneSmallAction(CallGlyphs::swap(), softphoneSlot(&QuorvixColors::primary),
                                     callText(StringKey::swapCallsAction), [service] { service->swap(); }, this);
    hangUp_ = new SoftphoneSmallAction(CallGlyphs::endCall(), softphoneSlot(&QuorvixColors::error),
                                       callText(StringKey::hangUpAction), [service] { service->hangUpHeld(); }, this);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(identity_, 1);
    row->addWidget(swap_, 0, Qt::AlignVCenter);
    row->addWidget(hangUp_, 0, Qt::AlignVCenter);
    content()->setContentsMargins(12, 10, 12, 10);
    content()->addLayout(row);
}

void SoftphoneHeldCallCard::setCall(const DesktopOtherCall& call)
{
    name_ = call.name;
    number_ = call.number;
    identity_->setCall(name_, number_, callStrings().onHoldStatus());
}

void SoftphoneHeldCallCard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) identity_->setCall(name_, number_, callStrings().onHoldStatus());
    SoftphoneCardFrame::changeEvent(event);
}
