#include "ui/contacts/sheet_title.h"

#include "ui/base/desktop/desktop_back_button.h"
#include "ui/base/desktop/desktop_page_bar.h"

#include <QBoxLayout>
#include <QWidget>

namespace SheetTitle {

void place(QWidget* bar, QWidget* title)
{
    auto* row = qobject_cast<QBoxLayout*>(bar->layout());
    if (!row) return;
    // The bar's row is the back button and a stretch: the title takes the
    // stretch's place, and a space as wide as the button balances it.
    const int stretchAt = row->count() - 1;
    if (stretchAt >= 0 && row->itemAt(stretchAt)->spacerItem()) delete row->takeAt(stretchAt);
    row->addWidget(title, 1);
    row->addSpacing(DesktopBackButton::kSheetSlotWidth);
}

}  // namespace SheetTitle
