/*
 * Builds a page bar for the given page and places a bold, centred, single-line title in it.
 */
#include "ui/settings/settings_sheet_bar.h"

#include "ui/base/desktop/desktop_page_bar.h"
#include "ui/base/text/tx_text.h"
#include "ui/contacts/sheet_title.h"

namespace SettingsSheetBar {

QWidget* make(QWidget* page, const QString& title, TXText** titleText)
{
    auto* bar = new DesktopPageBar(page);
    TXText::Style style;
    style.size = 18;
    style.weight = 700;
    style.alignment = Qt::AlignCenter;
    style.maxLines = 1;
    auto* text = new TXText(title, style, bar);
    SheetTitle::place(bar, text);
    // Skipped when the caller passed no pointer and so needs no later access to the title.
    if (titleText) *titleText = text;
    return bar;
}

} // namespace SettingsSheetBar
