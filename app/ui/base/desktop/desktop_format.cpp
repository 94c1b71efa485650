#include "ui/base/desktop/desktop_format.h"

#include "res/strings/custom_localizations_delegate.h"

#include <QLocale>
#include <QWidget>

namespace {

// Date skeletons per language, as the locale data of the two languages
// spells them ("jm", "E", "MMMd", "yMd", "yMMMd"), and the day header of a
// conversation.
struct DatePatterns {
    const char* language;
    const char* locale;
    const char* hourMinute;
    const char* weekday;
    const char* monthDay;
    const char* numericDate;
    const char* monthDayYear;
    const char* dayHeader;
};

constexpr DatePatterns kPatterns[] = {
    {"en", "en_US", "h:mm AP", "ddd", "MMM d", "M/d/yyyy", "MMM d, yyyy", "MMM dd, yyyy"},
    {"es", "es_ES", "H:mm", "ddd", "d MMM", "d/M/yyyy", "d MMM yyyy", "d MMM yyyy"},
};

const DatePatterns* patternsFor(const QString& language)
{
    for (const auto& p : kPatterns) {
        if (language == QLatin1String(p.language)) return &p;
    }
    return nullptr;
}

// Formats with the language's locale; an empty answer means the formatting
// failed (unknown language or an invalid date).
QString format(const QDateTime& t, const DatePatterns* p, const char* pattern)
{
    if (!p || !t.isValid()) return {};
    return QLocale(QLatin1String(p->locale)).toString(t, QLatin1String(pattern));
}

QDateTime toZone(const QDateTime& dateTime, const QTimeZone& zone)
{
    return zone.isValid() ? dateTime.toTimeZone(zone) : dateTime.toLocalTime();
}

QTimeZone localZone()
{
    return QTimeZone::systemTimeZone();
}

}  // namespace

QString desktopSentenceCase(const QString& text)
{
    if (text.isEmpty()) return text;
    QString lower = text.toLower();
    // The first character may be a surrogate pair; upper-case the whole code point.
    const qsizetype firstLength = lower.at(0).isHighSurrogate() && lower.size() > 1 ? 2 : 1;
    return lower.left(firstLength).toUpper() + lower.mid(firstLength);
}

QString desktopFilterLabel(const QString& label)
{
    static const struct {
        const char* key;
        const char* shown;
    } kTable[] = {
        {"SMS", "SMS"}, {"WHATSAPP", "WhatsApp"}, {"INSTAGRAM", "Instagram"},
        {"FACEBOOK", "Facebook"}, {"GOOGLE", "Google"},
    };
    const QString key = label.toUpper();
    for (const auto& row : kTable) {
        if (key == QLatin1String(row.key)) return QString::fromLatin1(row.shown);
    }
    return desktopSentenceCase(label);
}

QString desktopLanguageOf(const QWidget* context)
{
    const QLocale locale = context ? context->locale() : QLocale();
    return locale.language() == QLocale::Spanish ? QStringLiteral("es") : QStringLiteral("en");
}

QString desktopRelativeDate(const QWidget* context, const QDateTime& dateTime)
{
    return desktopRelativeDate(dateTime, QDateTime::currentDateTime(), desktopLanguageOf(context), localZone());
}

QString desktopRelativeDate(const QDateTime& dateTime, const QDateTime& now, const QString& language,
                            const QTimeZone& zone)
{
    const QDateTime t = toZone(dateTime, zone);
    const QDateTime n = toZone(now, zone);
    const DatePatterns* p = patternsFor(language);

    // Whole calendar days between the two local dates. Counting days rather
    // than 24-hour periods keeps "yesterday" right across a daylight-saving
    // change, when the two midnights are 23 or 25 hours apart.
    const qint64 days = t.date().daysTo(n.date());

    QString text;
    if (days < 1) {
        text = format(t, p, p ? p->hourMinute : nullptr);
    } else if (days == 1) {
        text = p && t.isValid() ? CustomLocalizationsDelegate::stringsBase->yesterday() : QString();
    } else if (days < 7) {
        text = desktopSentenceCase(format(t, p, p ? p->weekday : nullptr));
    } else if (t.date().year() == n.date().year()) {
        text = format(t, p, p ? p->monthDay : nullptr);
    } else {
        text = format(t, p, p ? p->numericDate : nullptr);
    }
    if (text.isEmpty()) return QLocale::c().toString(t, QStringLiteral("dd/MM/yy"));
    return text;
}

QString desktopDayLabel(const QDateTime& dateTime, const QDateTime& now, const QString& language, const QTimeZone& zone)
{
    const QDateTime t = toZone(dateTime, zone);
    const QDateTime n = toZone(now, zone);
    const DatePatterns* p = patternsFor(language);
    QString text;
    if (p && t.isValid() && t.date() == n.date()) text = CustomLocalizationsDelegate::stringsBase->today();
    else text = format(t, p, p ? p->dayHeader : nullptr);
    if (text.isEmpty()) return QLocale::c().toString(t, QStringLiteral("dd/MM/yy"));
    return text;
}

QString desktopMessageTime(const QWidget* context, const QDateTime& dateTime)
{
    return desktopMessageTime(dateTime, QDateTime::currentDateTime(), desktopLanguageOf(context), localZone());
}

QString desktopMessageTime(const QDateTime& dateTime, const QDateTime& now, const QString& language,
                           const QTimeZone& zone)
{
    const QDateTime t = toZone(dateTime, zone);
    const QDateTime n = toZone(now, zone);
    const DatePatterns* p = patternsFor(language);

    const QString time = format(t, p, p ? p->hourMinute : nullptr);
    if (time.isEmpty()) return QLocale::c().toString(t, QStringLiteral("dd/MM/yy HH:mm"));
    if (t.date() == n.date()) return time;
    const QString date = format(t, p, t.date().year() == n.date().year() ? p->monthDay : p->monthDayYear);
    if (date.isEmpty()) return QLocale::c().toString(t, QStringLiteral("dd/MM/yy HH:mm"));
    return date + QStringLiteral(", ") + time;
}
