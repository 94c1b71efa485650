#pragma once

#include "ui/base/desktop/desktop_window_drag_area.h"

// A 28-high strip across the available width that moves the window, for
// full-window views without a toolbar (the active-call view).
class DesktopTitleBarInset : public DesktopWindowDragArea {
    Q_OBJECT
public:
    static constexpr int kHeight = 28;
    explicit DesktopTitleBarInset(QWidget* parent = nullptr);
};
