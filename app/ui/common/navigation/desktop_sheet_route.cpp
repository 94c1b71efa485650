/*
 * Chooses a sheet's width limit by casting the page to the marker class, so inheriting the marker
 * is all a page needs.
 */
#include "ui/common/navigation/desktop_sheet_route.h"

#include "ui/common/navigation/desktop_sheet_view.h"
#include "ui/common/navigation/desktop_wide_sheet.h"

int DesktopSheetRoute::maxWidthFor(const QWidget* page)
{
    return dynamic_cast<const DesktopWideSheet*>(page) ? kWideWidth : kNormalWidth;
}

DesktopSheetView* DesktopSheetRoute::build(QWidget* page, QWidget* parent)
{
    return new DesktopSheetView(page, maxWidthFor(page), parent);
}
