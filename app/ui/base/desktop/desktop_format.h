#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

class QWidget;

// Text helpers of the desktop view kit: sentence case, filter labels and the
// date labels of list rows and messages. The date labels read the language
// of the view they are shown in (which follows the application's language)
// each time they are made: keep the date, not the label.

// Lower-cases the whole text and upper-cases its first character
// ("SMS" -> "Sms"); an empty text stays empty.
QString desktopSentenceCase(const QString& text);

// The label shown for a filter option: channel names keep their brand
// spelling ("WHATSAPP" -> "WhatsApp"), anything else is sentence-cased.
QString desktopFilterLabel(const QString& label);

// The language ("en" or "es") the date labels use for a view: the view's
// locale (the application's default locale without a view).
QString desktopLanguageOf(const QWidget* context);

// The date label of list rows: the time today (or in the future), the word
// for yesterday, the weekday within the last week, month and day within the
// year, else the numeric date.
QString desktopRelativeDate(const QWidget* context, const QDateTime& dateTime);
QString desktopRelativeDate(const QDateTime& dateTime, const QDateTime& now, const QString& language,
                            const QTimeZone& zone);

// The label of a conversation's day header: the word for today, else the
// day with its month's name ("Jun 02, 2024"; in Spanish "2 jun 2024").
QString desktopDayLabel(const QDateTime& dateTime, const QDateTime& now, const QString& language, const QTimeZone& zone);

// The time label of a message: the time today, else date and time.
QString desktopMessageTime(const QWidget* context, const QDateTime& dateTime);
QString desktopMessageTime(const QDateTime& dateTime, const QDateTime& now, const QString& language,
                           const QTimeZone& zone);
