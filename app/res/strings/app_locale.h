#pragma once

#include <QLocale>
#include <QString>

// A requested or supported locale: a language code and an optional country
// code ("es" with "MX"). Language codes are kept in canonical form: retired
// codes map to their current ones ("iw" → "he"); letter case is kept.
struct AppLocale {
    QString languageCode;
    QString countryCode;

    AppLocale() = default;
    AppLocale(const QString& language, const QString& country = {});

    // "es", "es-MX", "es_MX"; an empty tag gives an empty language.
    static AppLocale fromTag(const QString& tag);
    static AppLocale english() { return AppLocale(QStringLiteral("en")); }
    static AppLocale spanish() { return AppLocale(QStringLiteral("es")); }

    // "es" or "es-MX".
    QString toTag() const;
    // The Qt locale for formatting (a bare language gets Qt's default country).
    QLocale toQLocale() const;

    friend bool operator==(const AppLocale& a, const AppLocale& b)
    {
        return a.languageCode == b.languageCode && a.countryCode == b.countryCode;
    }
    friend bool operator!=(const AppLocale& a, const AppLocale& b) { return !(a == b); }
};
