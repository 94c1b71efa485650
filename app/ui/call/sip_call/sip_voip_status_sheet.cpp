/*
 * Builds a column with a badge, a title, an optional label tag, a message, an action button and a
 * cancel button. The connection state is worked out once from the model, and glyphs, texts and
 * colour are chosen from it during construction, so a later change of the model does not reach an
 * open sheet. Both buttons pop the sheet, but only the action button then calls back, passing the
 * state the sheet was built with.
 */
#include "ui/call/sip_call/sip_voip_status_sheet.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/text/tx_text.h"
#include "ui/call/call_glyphs.h"
#include "ui/call/call_text_button.h"
#include "ui/call/call_texts.h"
#include "ui/call/sip_call/sip_status_badge.h"
#include "ui/call/softphone/softphone_pill_button.h"
#include "ui/common/navigation/navigation_utils.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The label on the page background, in a rounded tag.
class LabelTag : public TXText {
public:
    using TXText::TXText;
    // The 20 by 8 added to the text size is the room for the rounded background around it.
    QSize sizeHint() const override { return TXText::sizeHint() + QSize(20, 8); }
    // Using the full hint as the minimum asks layouts not to squeeze the tag below its text and
    // padding.
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // The inner scope ends this painter before the base class draws the text, because a
            // widget can have only one active painter at a time.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QuorvixColorsX::colors(this).pageBackground);
            p.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        TXText::paintEvent(event);
    }
};

}  // namespace

// Both conditions are needed for the active state: a registered extension with another status gets
// the inactive texts and the error colour.
SipVoipStatusSheet::SipVoipStatusSheet(const SipConnectingInfoModel& model, std::function<void(bool)> onAction,
                                       QWidget* parent)
    : QWidget(parent), active_(model.registered && model.status == SipConnectingStatus::CONNECTING)
{
    setObjectName(QStringLiteral("SipVoipStatusSheet"));
    const SoftphoneColor color = softphoneSlot(active_ ? &QuorvixColors::success : &QuorvixColors::error);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new SipStatusBadge(56, 28, active_ ? CallGlyphs::phoneCheck() : CallGlyphs::phoneOff(), color, this),
                      0, Qt::AlignHCenter);

    TXText::Style title;
    title.size = 16;
    title.weight = 700;
    title.alignment = Qt::AlignCenter;
    column->addWidget(new TXText(callStrings().sipConnectionStatusTitle(), title, this));
    // An empty label adds no tag, and the tag pointer stays null.
    if (!model.label.isEmpty()) {
        TXText::Style tag;
        tag.size = 14;
        tag.weight = 600;
        tag.alignment = Qt::AlignCenter;
        tag.maxLines = 1;
        tag.themeColor = &QuorvixColors::primary;
        tag_ = new LabelTag(model.label, tag, this);
        column->addWidget(tag_, 0, Qt::AlignHCenter);
    }
    TXText::Style message;
    message.size = 13;
    message.alignment = Qt::AlignHCenter | Qt::AlignTop;
    message.themeColor = &QuorvixColors::textSecondary;
    message_ = new TXText(active_ ? callStrings().sipConnectionActiveMsg() : callStrings().sipConnectionInactiveMsg(),
                          message, this);
    column->addWidget(message_);
    column->addSpacing(4);

    const bool wasActive = active_;
    // The guarded pointer turns null once the sheet is destroyed, so neither button pops a sheet
    // that no longer exists.
    QPointer<SipVoipStatusSheet> self(this);
    action_ = new SoftphonePillButton(
        active_ ? CallGlyphs::phoneRemove() : CallGlyphs::phoneCheck(),
        callText(active_ ? StringKey::sipDisconnectAction : StringKey::sipConnectAction), color,
        [self, onAction, wasActive] {
            // The sheet closes first; the chip then follows the controller.
            if (self) NavigationUtils::pop(self);
            if (onAction) onAction(wasActive);
        },
        this);
    column->addWidget(action_);
    cancel_ = new CallTextButton(callText(StringKey::cancel), softphoneSlot(&QuorvixColors::primary), [self] {
        if (self) NavigationUtils::pop(self);
    }, this);
    column->addWidget(cancel_);
}

QString SipVoipStatusSheet::message() const
{
    return message_->text();
}
