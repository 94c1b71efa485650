/*
 * Turns a language and country, or a tag, into a locale and back into a tag or a Qt locale. The
 * constructor replaces retired codes before storing, so fromTag("iw-IL") gives a locale whose
 * toTag() is "he-IL".
 */
#include "res/strings/app_locale.h"

#include <QRegularExpression>

namespace {

// Retired ISO 639 codes and their current forms.
QString canonicalLanguage(const QString& code)
{
    // The match is exact and lower case: "iw" becomes "he", but "IW" passes through unchanged.
    if (code == QLatin1String("iw")) return QStringLiteral("he");
    if (code == QLatin1String("in")) return QStringLiteral("id");
    if (code == QLatin1String("ji")) return QStringLiteral("yi");
    if (code == QLatin1String("jw")) return QStringLiteral("jv");
    if (code == QLatin1String("mo")) return QStringLiteral("ro");
    if (code == QLatin1String("tl")) return QStringLiteral("fil");
    return code;
}

} // namespace

AppLocale::AppLocale(const QString& language, const QString& country)
    : languageCode(canonicalLanguage(language)), countryCode(country)
{
}

AppLocale AppLocale::fromTag(const QString& tag)
{
    // For "es" the split has one part; value(1) then yields an empty country instead of reading
    // out of range.
    const QStringList parts = tag.trimmed().split(QRegularExpression(QStringLiteral("[-_]")));
    return AppLocale(parts.value(0), parts.value(1));
}

QString AppLocale::toTag() const
{
    return countryCode.isEmpty() ? languageCode : languageCode + QLatin1Char('-') + countryCode;
}

QLocale AppLocale::toQLocale() const
{
    return QLocale(countryCode.isEmpty() ? languageCode : languageCode + QLatin1Char('_') + countryCode);
}
