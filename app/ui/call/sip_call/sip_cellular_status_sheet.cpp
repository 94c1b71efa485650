/*
 * Builds a fixed information sheet in one column: a badge beside the title, a divider, four headed
 * sections and a close button. The title and section texts are read from the strings table once,
 * during construction, while the button receives a callback that reads its label on demand. The
 * sheet keeps no call state, and its one action pops it.
 */
#include "ui/call/sip_call/sip_cellular_status_sheet.h"

#include "ui/base/desktop/desktop_glyph.h"
#include "ui/base/list/list_item_divider.h"
#include "ui/base/text/tx_text.h"
#include "ui/call/call_glyphs.h"
#include "ui/call/call_texts.h"
#include "ui/call/sip_call/sip_status_badge.h"
#include "ui/call/softphone/softphone_pill_button.h"
#include "ui/common/navigation/navigation_utils.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <initializer_list>

SipCellularStatusSheet::SipCellularStatusSheet(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SipCellularStatusSheet"));
    const StringsBase& s = callStrings();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* head = new QHBoxLayout();
    head->setSpacing(12);
    head->addWidget(new SipStatusBadge(44, 22, CallGlyphs::mobile(), softphoneSlot(&QuorvixColors::success), this));
    TXText::Style title;
    title.size = 16;
    title.weight = 700;
    // The stretch of 1 gives the title the width left beside the badge.
    head->addWidget(new TXText(s.cellularModeTitle(), title, this), 1);
    column->addLayout(head);

    column->addWidget(new ListItemDivider(0, 0, this));

    TXText::Style sectionTitle;
    sectionTitle.size = 13;
    sectionTitle.weight = 700;
    // Names a theme colour by member pointer instead of fixing a colour value here.
    sectionTitle.themeColor = &QuorvixColors::primary;
    TXText::Style item;
    item.size = 13;
    item.themeColor = &QuorvixColors::textTertiary;
    // Pairs each heading with its lines, so one loop lays out all the sections; the eight texts
    // are split 2, 3, 2 and 1. Another section needs only another row.
    const struct {
        QString title;
        QStringList items;
    } sections[] = {
        {s.howItWorks(), {s.cellularModeInfo1(), s.cellularModeInfo2()}},
        {s.advantages(), {s.cellularModeInfo3(), s.cellularModeInfo4(), s.cellularModeInfo5()}},
        {s.disadvantages(), {s.cellularModeInfo6(), s.cellularModeInfo7()}},
        {s.important(), {s.cellularModeInfo8()}},
    };
    for (const auto& section : sections) {
        // Comes on top of the column's own spacing of 10, which sets a heading farther from what
        // precedes it than from its own lines.
        column->addSpacing(4);
        column->addWidget(new TXText(section.title, sectionTitle, this));
        for (const QString& text : section.items) column->addWidget(new TXText(text, item, this));
    }
    column->addSpacing(8);
    // Guards the close action: it is null once the sheet has been destroyed.
    QPointer<SipCellularStatusSheet> self(this);
    close_ = new SoftphonePillButton(DesktopGlyph::check(), callText(StringKey::close),
                                     softphoneSlot(&QuorvixColors::primary), [self] {
                                         if (self) NavigationUtils::pop(self);
                                     },
                                     this);
    column->addWidget(close_);
}
