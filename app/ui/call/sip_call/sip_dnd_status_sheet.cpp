/*
 * Builds the do-not-disturb notice as one column of badge, title, message and close button, with
 * the warning colour on all but the message. It only informs: the setting is neither read nor
 * changed here, and the one action closes the sheet.
 */
#include "ui/call/sip_call/sip_dnd_status_sheet.h"

#include "ui/base/desktop/desktop_glyph.h"
#include "ui/base/text/tx_text.h"
#include "ui/call/call_glyphs.h"
#include "ui/call/call_texts.h"
#include "ui/call/sip_call/sip_status_badge.h"
#include "ui/call/softphone/softphone_pill_button.h"
#include "ui/common/navigation/navigation_utils.h"

#include <QPointer>
#include <QVBoxLayout>

SipDndStatusSheet::SipDndStatusSheet(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SipDndStatusSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new SipStatusBadge(56, 28, CallGlyphs::bellOff(), softphoneSlot(&QuorvixColors::warning), this), 0,
                      Qt::AlignHCenter);
    TXText::Style title;
    title.size = 16;
    title.weight = 700;
    title.alignment = Qt::AlignCenter;
    title.themeColor = &QuorvixColors::warning;
    // The title and message are read once, at construction; the button below gets callText(),
    // which looks its label up on each call.
    column->addWidget(new TXText(callStrings().dndStatusTitle(), title, this));
    TXText::Style message;
    message.size = 13;
    message.alignment = Qt::AlignHCenter | Qt::AlignTop;
    message.themeColor = &QuorvixColors::textSecondary;
    column->addWidget(new TXText(callStrings().dndStatusMsg(), message, this));
    column->addSpacing(4);
    // Lets the close action check that the sheet still exists before popping it.
    QPointer<SipDndStatusSheet> self(this);
    close_ = new SoftphonePillButton(DesktopGlyph::check(), callText(StringKey::close),
                                     softphoneSlot(&QuorvixColors::warning), [self] {
                                         if (self) NavigationUtils::pop(self);
                                     },
                                     this);
    column->addWidget(close_);
}
