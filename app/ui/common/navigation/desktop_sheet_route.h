#pragma once

class DesktopSheetView;
class QWidget;

// How a page opened with NavigationUtils::push is shown: a modal sheet over
// the dimmed pages below, 780 wide for wide pages and 540 for the others.
class DesktopSheetRoute {
public:
    static constexpr int kWideWidth = 780;
    static constexpr int kNormalWidth = 540;
    static constexpr int kMaxHeight = 640;
    static constexpr int kOpenMs = 180;
    static constexpr int kCloseMs = 140;
    static constexpr double kBarrierOpacity = 0.55;
    static constexpr double kStartScale = 0.98;

    // 780 when the page implements DesktopWideSheet, else 540.
    static int maxWidthFor(const QWidget* page);
    // The sheet view holding `page`, parented to `parent`.
    static DesktopSheetView* build(QWidget* page, QWidget* parent);
};
