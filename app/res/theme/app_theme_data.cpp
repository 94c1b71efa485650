/*
 * Blends two themes and turns one theme into the two forms Qt takes, a palette and a style sheet.
 * AnimatedAppTheme uses lerp() for the steps between two themes, palette() for each applied step
 * and styleSheet() once a change completes. None of the three alters the theme it is called on,
 * and each result is built anew from the current fields. A colour that has to move during the
 * animation must therefore reach the screen through the palette or the colour table.
 */
#include "res/theme/app_theme_data.h"

#include "res/theme/app_theme.h"

namespace {

QColor mix(const QColor& a, const QColor& b, double t)
{
    return QuorvixColors::lerpColor(a, b, t);
}

// "#RRGGBB" or "rgba(r, g, b, a)" for a style sheet.
QString css(const QColor& c)
{
    // HexRgb drops the alpha channel, so this form is for opaque colours. A translucent one keeps
    // its alpha on the 0 to 255 scale: #1F1D4ED8 becomes rgba(29, 78, 216, 31).
    if (c.alpha() == 255) return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QColor withOpacity(QColor c, double opacity)
{
    // Scales the alpha the colour already has instead of replacing it, so a translucent colour
    // gets fainter still. An opaque colour at 0.28 ends near alpha 71 of 255. The parameter is a
    // copy, so the caller's colour stays as it was.
    c.setAlphaF(static_cast<float>(c.alphaF() * opacity));
    return c;
}

} // namespace

// Builds the result field by field: a field added to AppThemeData must be added here too, or it
// holds its default during the steps between two themes.
AppThemeData AppThemeData::lerp(const AppThemeData& o, double t) const
{
    AppThemeData r;
    // A two-valued field has no middle, so it switches: 0.49 still gives this theme's value,
    // exactly 0.5 already gives the other's.
    r.brightness = t < 0.5 ? brightness : o.brightness;
    r.primaryColor = mix(primaryColor, o.primaryColor, t);
    r.scaffoldBackground = mix(scaffoldBackground, o.scaffoldBackground, t);
    r.hintColor = mix(hintColor, o.hintColor, t);
    const ColorScheme& a = colorScheme;
    const ColorScheme& b = o.colorScheme;
    // The order must follow the declaration of ColorScheme, since the values are matched by
    // position and not by name.
    r.colorScheme = {mix(a.primary, b.primary, t),       mix(a.onPrimary, b.onPrimary, t),
                     mix(a.secondary, b.secondary, t),   mix(a.onSecondary, b.onSecondary, t),
                     mix(a.error, b.error, t),           mix(a.onError, b.onError, t),
                     mix(a.surface, b.surface, t),       mix(a.onSurface, b.onSurface, t),
                     mix(a.outline, b.outline, t),       mix(a.outlineVariant, b.outlineVariant, t),
                     mix(a.background, b.background, t), mix(a.onBackground, b.onBackground, t)};
    r.appBar = {mix(appBar.background, o.appBar.background, t), mix(appBar.iconColor, o.appBar.iconColor, t),
                t < 0.5 ? appBar.darkStatusIcons : o.appBar.darkStatusIcons};
    // The table is passed by address because its lerp() accepts null; here it is always a real
    // table.
    r.colors = colors.lerp(&o.colors, t);
    return r;
}

// Draws on the colour table except for the window background, the text on highlights and the
// shadow. A role set without a colour group applies to the active, inactive and disabled groups
// alike.
QPalette AppThemeData::palette() const
{
    const QuorvixColors& c = colors;
    QPalette p;
    p.setColor(QPalette::Window, scaffoldBackground);
    p.setColor(QPalette::WindowText, c.textPrimary);
    p.setColor(QPalette::Base, c.cardBackground);
    p.setColor(QPalette::AlternateBase, c.barBackground);
    p.setColor(QPalette::Text, c.textPrimary);
    p.setColor(QPalette::PlaceholderText, c.textSecondary);
    p.setColor(QPalette::Button, c.barBackground);
    p.setColor(QPalette::ButtonText, c.textPrimary);
    p.setColor(QPalette::BrightText, c.error);
    p.setColor(QPalette::Highlight, c.primary);
    p.setColor(QPalette::HighlightedText, colorScheme.onPrimary);
    p.setColor(QPalette::Link, c.primary);
    // Same colour as Link, so a visited link looks no different.
    p.setColor(QPalette::LinkVisited, c.primary);
    p.setColor(QPalette::ToolTipBase, c.popupBackground);
    p.setColor(QPalette::ToolTipText, c.textPrimary);
    // These four roles follow the card and border colours and are not a ramp from light to dark:
    // in the dark theme Light is #171E30 while Dark is the brighter #3A4560.
    p.setColor(QPalette::Light, c.cardBackground);
    p.setColor(QPalette::Midlight, c.border);
    p.setColor(QPalette::Mid, c.borderStrong);
    p.setColor(QPalette::Dark, c.divider);
    // Fixed here and not taken from the theme, so it is the same in light and dark.
    p.setColor(QPalette::Shadow, QColor(0x0C, 0x1C, 0x34));
    // The disabled overrides have to come after the calls above, which write every group and would
    // undo them. In the light theme disabled text goes from #0D1B32 to #9AA3B8.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c.textDisabled);
    p.setColor(QPalette::Disabled, QPalette::Base, c.fieldBackground);
    p.setColor(QPalette::Disabled, QPalette::Button, c.barBackground);
    return p;
}

// Each section is a template whose arg() calls fill the lowest placeholders still open, so their
// order matters. In the button section the first call takes %1 and %2, the radius takes %3 and the
// last call takes %4 to %8. A placeholder used twice gets the same value in both places. The
// inserted colours contain no percent sign, so a later call cannot mistake them for placeholders.
QString AppThemeData::styleSheet() const
{
    // The hover colour of filled buttons is primary moved 12% towards the heading colour, which
    // darkens it in the light theme (#1D4ED8 to #1B48C4) and brightens it in the dark one (#5B8BF7
    // to #6D97F7).
    const QuorvixColors& c = colors;
    // Shared by the button and text input sections, so both get the same corners; menus and
    // scrollbars write their own radius.
    const int r = AppTheme::kButtonRadius;
    QString s;
    // Buttons: filled by default, text buttons when flat, outlined on request
    // (property quorvixStyle="outlined").
    s += QStringLiteral(
             "QPushButton { background-color: %1; color: %2; border: none; border-radius: %3px;"
             " padding: 8px 16px; font-weight: 600; }\n"
             "QPushButton:hover { background-color: %4; }\n"
             "QPushButton:disabled { background-color: %5; color: %6; }\n"
             "QPushButton:flat, QPushButton[quorvixStyle=\"text\"] { background-color: transparent; color: %1; }\n"
             "QPushButton:flat:hover, QPushButton[quorvixStyle=\"text\"]:hover { background-color: %7; }\n"
             "QPushButton[quorvixStyle=\"outlined\"] { background-color: transparent; color: %1;"
             " border: 1px solid %8; }\n"
             "QPushButton[quorvixStyle=\"outlined\"]:hover { background-color: %7; }\n")
             .arg(css(c.primary), css(colorScheme.onPrimary))
             .arg(r)
             .arg(css(mix(c.primary, c.textHeading, 0.12)), css(c.barBackground), css(c.textDisabled),
                  css(c.primaryTint), css(withOpacity(c.primary, AppTheme::kOutlinedBorderOpacity)));
    // Text input.
    s += QStringLiteral(
             "QLineEdit, QTextEdit, QPlainTextEdit, QAbstractSpinBox, QComboBox { background-color: %1; color: %2;"
             " border: 1px solid %3; border-radius: %4px; padding: 6px 10px; selection-background-color: %5;"
             " selection-color: %6; }\n"
             "QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QAbstractSpinBox:focus, QComboBox:focus"
             " { border: 1px solid %5; }\n"
             "QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled, QComboBox:disabled { color: %7; }\n"
             "QComboBox QAbstractItemView { background-color: %8; color: %2; border: 1px solid %3;"
             " selection-background-color: %9; selection-color: %2; }\n")
             .arg(css(c.fieldBackground), css(c.textPrimary), css(c.border))
             .arg(r)
             .arg(css(c.primary), css(colorScheme.onPrimary), css(c.textDisabled), css(c.cardBackground),
                  css(c.primaryTint));
    // Menus, tool tips and dialogs.
    s += QStringLiteral(
             "QMenu { background-color: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 4px; }\n"
             "QMenu::item { padding: 6px 18px; border-radius: 6px; }\n"
             "QMenu::item:selected { background-color: %4; }\n"
             "QMenu::item:disabled { color: %5; }\n"
             "QMenu::separator { height: 1px; background: %6; margin: 4px 8px; }\n"
             "QToolTip { background-color: %1; color: %2; border: 1px solid %3; padding: 4px 6px; }\n"
             "QDialog, QMessageBox { background-color: %1; color: %2; }\n"
             "QMessageBox { min-width: %7px; }\n")
             .arg(css(c.popupBackground), css(c.textPrimary), css(c.border), css(c.primaryTint),
                  css(c.textDisabled), css(c.divider))
             .arg(AppTheme::kDialogMinWidth);
    // Lists, tables and their headers.
    s += QStringLiteral(
             "QAbstractItemView { background-color: %1; color: %2; alternate-background-color: %3;"
             " selection-background-color: %4; selection-color: %2; outline: none; }\n"
             "QHeaderView::section { background-color: %3; color: %5; border: none;"
             " border-bottom: 1px solid %6; padding: 6px; }\n"
             "QTabBar::tab { background: transparent; color: %5; padding: 8px 14px; }\n"
             "QTabBar::tab:selected { color: %7; border-bottom: 2px solid %7; }\n")
             .arg(css(c.cardBackground), css(c.textPrimary), css(c.barBackground), css(c.primaryTint),
                  css(c.textSecondary), css(c.divider), css(c.primary));
    // Tool and menu bars as the themes' app bars.
    s += QStringLiteral("QToolBar, QMenuBar { background-color: %1; border: none; }\n").arg(css(appBar.background));
    // Scrollbars: slim, on a transparent track.
    s += QStringLiteral(
             "QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }\n"
             "QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }\n"
             "QScrollBar::handle { background: %1; border-radius: 4px; margin: 2px; }\n"
             "QScrollBar::handle:hover { background: %2; }\n"
             "QScrollBar::handle:vertical { min-height: 24px; }\n"
             "QScrollBar::handle:horizontal { min-width: 24px; }\n"
             "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }\n"
             "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n")
             .arg(css(c.borderStrong), css(c.textSecondary));
    // Check boxes, radio buttons and sliders keep the style's shapes in the palette's colours.
    s += QStringLiteral("QCheckBox, QRadioButton { color: %1; spacing: 8px; }\n").arg(css(c.textPrimary));
    return s;
}
