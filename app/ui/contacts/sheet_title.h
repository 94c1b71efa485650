#pragma once

class QWidget;

// A title centred in a sheet's bar (DesktopPageBar), between the back
// button on the left and an equal space on the right.
namespace SheetTitle {
void place(QWidget* bar, QWidget* title);
}
