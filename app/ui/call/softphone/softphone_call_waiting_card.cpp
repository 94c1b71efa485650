/*
 * Builds the card for a waiting call, with a caption, the caller's identity and two pills wired to
 * the call-waiting service. The card decides nothing about the call itself. What it does manage is
 * the direction of the pill row, which it works out again whenever its width or the language
 * changes, since either can decide whether the labels still fit.
 */
#include "ui/call/softphone/softphone_call_waiting_card.h"

#include "sip/desktop/desktop_call_waiting.h"
#include "ui/call/call_glyphs.h"
#include "ui/call/call_texts.h"
#include "ui/call/softphone/softphone_card_caption.h"
#include "ui/call/softphone/softphone_other_call_identity.h"
#include "ui/call/softphone/softphone_pill_button.h"

#include <QBoxLayout>
#include <QEvent>

#include <algorithm>
#include <QVBoxLayout>

SoftphoneCallWaitingCard::SoftphoneCallWaitingCard(DesktopCallWaiting& callWaiting, QWidget* parent)
    : SoftphoneCardFrame(softphoneSlot(&QuorvixColors::success, 60), softphoneSlot(&QuorvixColors::success, 10),
                         parent),
      identity_(new SoftphoneOtherCallIdentity(this))
{
    setObjectName(QStringLiteral("SoftphoneCallWaitingCard"));
    // The click handlers keep this plain pointer, so the service must still exist whenever a pill
    // is pressed.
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
    pills_ = new QBoxLayout(QBoxLayout::LeftToRight);
    pills_->setContentsMargins(0, 0, 0, 0);
    pills_->setSpacing(8);
    // Equal stretch factors give both pills the same share, which the fit test relies on.
    pills_->addWidget(decline_, 1);
    pills_->addWidget(answer_, 1);
    content()->addLayout(pills_);
}

// Reads the layout's direction directly, so there is no separate flag to keep in step.
bool SoftphoneCallWaitingCard::pillsStacked() const
{
    return pills_->direction() == QBoxLayout::TopToBottom;
}

void SoftphoneCallWaitingCard::layOutPills()
{
    // Side by side, each pill gets half of the row.
    const QMargins margins = content()->contentsMargins();
    const int row = width() - margins.left() - margins.right();
    // With a row of 300 and spacing 8 each half is 146; hints of 120 and 150 do not fit, as the
    // wider pill decides, and the pills are stacked.
    const int half = (row - pills_->spacing()) / 2;
    const bool fit = std::max(decline_->sizeHint().width(), answer_->sizeHint().width()) <= half;
    const auto direction = fit ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Setting the direction only on a real change avoids a needless new layout during resizing.
    if (pills_->direction() != direction) pills_->setDirection(direction);
}

void SoftphoneCallWaitingCard::resizeEvent(QResizeEvent* event)
{
    SoftphoneCardFrame::resizeEvent(event);
    layOutPills();
}

void SoftphoneCallWaitingCard::changeEvent(QEvent* event)
{
    SoftphoneCardFrame::changeEvent(event);
    // Translated labels can change the pills' width hints without any resize of the card, so the
    // fit is tested here as well.
    if (event->type() == QEvent::LanguageChange) layOutPills();
}

void SoftphoneCallWaitingCard::setCall(const DesktopOtherCall& call)
{
    identity_->setCall(call.name, call.number, std::nullopt);
}
