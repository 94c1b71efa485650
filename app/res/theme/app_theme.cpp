/*
 * Fills a fresh AppThemeData from fixed colours and copies in the matching QuorvixColors table, so
 * a caller may alter its result freely. Some values stand in both places, such as #1D4ED8 as the
 * light primary, and have to change together.
 */
#include "res/theme/app_theme.h"

namespace {
QColor hex(const char* value)
{
    return QColor(QString::fromLatin1(value));
}
} // namespace

AppThemeData AppTheme::light()
{
    AppThemeData theme;
    theme.brightness = AppThemeData::Brightness::light;
    theme.primaryColor = hex("#0C4393");
    theme.scaffoldBackground = hex("#F9F9FC");
    theme.hintColor = hex("#4D4D4D");
    // Filled by position in the member order of ColorScheme. The members share one type, so a
    // swapped pair still compiles.
    theme.colorScheme = {hex("#1D4ED8"), Qt::white,         hex("#2563EB"), Qt::black,
                         hex("#DC2626"), Qt::white,         Qt::white,      hex("#0D1B32"),
                         hex("#CDD2DC"), hex("#E5E8F0"),    Qt::white,      Qt::black};
    theme.appBar = {hex("#F9F9F9"), hex("#CCCCCC"), true};
    theme.colors = QuorvixColors::light();
    return theme;
}

AppThemeData AppTheme::dark()
{
    AppThemeData theme;
    theme.brightness = AppThemeData::Brightness::dark;
    theme.primaryColor = hex("#5B8BF7");
    theme.scaffoldBackground = hex("#121827");
    theme.hintColor = hex("#E6E9F2");
    // Outlines as the toolkit derives them for a dark scheme: the on-surface
    // colour faded over the surface.
    const QColor surface = hex("#121827");
    const QColor onSurface = hex("#E6E9F2");
    // With these inputs the 0.45 outline comes out as #717682 (red: 18 + 212 * 0.45 = 113.4,
    // rounded to 113) and the fainter 0.15 one as #323745.
    theme.colorScheme = {hex("#5B8BF7"),
                         Qt::white,
                         hex("#4C7BF0"),
                         Qt::black,
                         hex("#F05252"),
                         Qt::black,
                         surface,
                         onSurface,
                         QuorvixColors::lerpColor(surface, onSurface, 0.45),
                         QuorvixColors::lerpColor(surface, onSurface, 0.15),
                         hex("#121212"),
                         Qt::white};
    theme.appBar = {hex("#171E30"), hex("#F1F3F8"), false};
    theme.colors = QuorvixColors::dark();
    return theme;
}
