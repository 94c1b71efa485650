/*
 * Builds the common skeleton of a settings sheet inside a given page: a bar with a centred title
 * and an optional action, above a scroll area that takes the remaining height. The returned Frame
 * gives callers access to the parts, to which they add rows through the column; Qt parenting ties
 * the widgets' lifetime to the page.
 */
#include "ui/settings/settings_sheet.h"

#include "ui/base/desktop/desktop_back_button.h"
#include "ui/base/desktop/desktop_page_bar.h"
#include "ui/base/text/tx_text.h"

#include <QBoxLayout>
#include <QScrollArea>

namespace SettingsSheet {

// The page must not have a layout yet, since Qt refuses a second one. The title starts empty, for
// the caller to fill.
Frame frame(QWidget* page, QWidget* action)
{
    Frame f;
    auto* outer = new QVBoxLayout(page);
    f.outer = outer;
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new DesktopPageBar(page);
    f.bar = bar;
    TXText::Style titleStyle;
    titleStyle.size = 18;
    titleStyle.weight = 700;
    titleStyle.alignment = Qt::AlignCenter;
    titleStyle.maxLines = 1;
    f.title = new TXText(QString(), titleStyle, bar);
    if (auto* row = qobject_cast<QBoxLayout*>(bar->layout())) {
        // The bar's row is the back button and a stretch: the title takes
        // the stretch's place, balanced on the right by a slot as wide as
        // the button that holds the action, if any.
        const int stretchAt = row->count() - 1;
        // takeAt hands the item over, hence the delete. With a button and a stretch, count is 2
        // and index 1 goes; an empty row gives -1 and is skipped.
        if (stretchAt >= 0 && row->itemAt(stretchAt)->spacerItem()) delete row->takeAt(stretchAt);
        row->addWidget(f.title, 1);
        auto* slot = new QWidget(bar);
        slot->setFixedWidth(DesktopBackButton::kSheetSlotWidth);
        auto* slotRow = new QHBoxLayout(slot);
        slotRow->setContentsMargins(0, 0, 0, 0);
        slotRow->addStretch(1);
        if (action) slotRow->addWidget(action, 0, Qt::AlignVCenter);
        row->addWidget(slot);
    }
    outer->addWidget(bar);

    auto* scroll = new QScrollArea(page);
    f.scroll = scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setObjectName(QStringLiteral("settingsSheetViewport"));
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #settingsSheetViewport, #settingsSheetBody"
                                         " { background: transparent; border: none; }"));
    // Created without a parent because setWidget below takes ownership.
    f.body = new QWidget();
    f.body->setObjectName(QStringLiteral("settingsSheetBody"));
    f.column = new QVBoxLayout(f.body);
    f.column->setContentsMargins(24, 18, 24, 24);
    f.column->setSpacing(10);
    scroll->setWidget(f.body);
    outer->addWidget(scroll, 1);
    return f;
}

Frame frame(QWidget* page, const QString& title, QWidget* action)
{
    Frame f = frame(page, action);
    f.title->setText(title);
    return f;
}

}  // namespace SettingsSheet
