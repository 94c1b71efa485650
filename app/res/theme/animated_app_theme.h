#pragma once

#include "res/theme/app_theme_data.h"
#include "res/theme/theme_mode.h"

#include <QObject>
#include <QPointer>

class QVariantAnimation;

// The theme in force for the whole application: picks AppTheme::light or
// AppTheme::dark by the theme mode (following the desktop for "system"),
// applies it as the application palette and style sheet, and animates a
// change over 200 ms: the palette and every colour of the table move
// smoothly (views that paint themselves read QuorvixColorsX::colors() and
// are repainted on every step); the style sheet of the standard widgets
// switches once, at the end (re-polishing every widget on every step would
// stall the animation), after the table holds the new theme, so views that
// restyle themselves on the re-polish take the new colours.
class AnimatedAppTheme : public QObject {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 200;

    static AnimatedAppTheme& instance();

    // Applies the theme of `mode`; animated unless this is the first theme
    // applied or `animate` is false.
    void setMode(ThemeMode mode, bool animate = true);
    ThemeMode mode() const { return mode_; }

    // The theme as shown right now (between two themes while animating).
    const AppThemeData& current() const { return current_; }
    // The theme the current change is heading for.
    const AppThemeData& target() const { return target_; }
    bool isAnimating() const;

signals:
    // After every applied step (the last one with the target theme).
    void themeApplied();

private:
    AnimatedAppTheme();
    AppThemeData themeFor(ThemeMode mode) const;
    void apply(const AppThemeData& theme);
    void applyStyleSheet(const AppThemeData& theme);
    void applyColors(const AppThemeData& theme);

    ThemeMode mode_ = ThemeMode::light;
    bool applied_ = false;
    AppThemeData current_;
    AppThemeData target_;
    QPointer<QVariantAnimation> animation_;
};
