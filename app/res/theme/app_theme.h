#pragma once

#include "res/theme/app_theme_data.h"

// The two themes of the application. Built on each request from constants.
class AppTheme {
public:
    static AppThemeData light();
    static AppThemeData dark();

    // Shared shapes of the themes (logical pixels).
    static constexpr int kButtonRadius = 10;
    static constexpr int kDialogRadius = 14;
    static constexpr int kDialogMinWidth = 280;
    static constexpr int kDialogMaxWidth = 440;
    static constexpr int kBottomSheetMaxWidth = 460;
    // Opacity of the outline of outlined buttons.
    static constexpr double kOutlinedBorderOpacity = 0.28;
};
