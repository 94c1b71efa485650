#include "ui/base/desktop/desktop_title_bar_inset.h"

DesktopTitleBarInset::DesktopTitleBarInset(QWidget* parent) : DesktopWindowDragArea(parent)
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}
