/*
 * Checks the desktop text helpers against tables of expected output: sentence case, filter labels,
 * three date and time formats, and the language picked for a widget. Each table row becomes one
 * parameterised test that passes its values to a helper and compares the resulting string. Date
 * rows carry their own "now", and the zone is passed explicitly, so results depend neither on the
 * clock nor on the machine's time zone. Suites that expect words such as "Yesterday" or "Hoy" also
 * load the strings table for the row's language first and put English back afterwards.
 */
#include "res/strings/custom_localizations_delegate.h"
#include "ui/base/desktop/desktop_format.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

// Both strings are UTF-8 and are decoded with fromUtf8, which the accented rows need.
struct TextCase {
    const char* input;
    const char* expected;
};

class SentenceCaseTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(SentenceCaseTest, LowersEverythingButTheFirstCharacter)
{
    EXPECT_EQ(desktopSentenceCase(QString::fromUtf8(GetParam().input)), QString::fromUtf8(GetParam().expected));
}

// The first character is raised and the rest lowered, so "SMS" loses its capitals here. In "1 Day"
// the digit has no case, yet the D is still lowered; "é" becoming "É" shows that case mapping goes
// beyond ASCII.
INSTANTIATE_TEST_SUITE_P(Texts, SentenceCaseTest,
                         ::testing::Values(TextCase{"", ""}, TextCase{"SMS", "Sms"},
                                           TextCase{"new Message To JOHN", "New message to john"},
                                           TextCase{"a", "A"}, TextCase{"éSTA SEMANA", "Ésta semana"},
                                           TextCase{"1 Day", "1 day"}));

class FilterLabelTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(FilterLabelTest, KeepsChannelNamesAndSentenceCasesTheRest)
{
    EXPECT_EQ(desktopFilterLabel(QString::fromUtf8(GetParam().input)), QString::fromUtf8(GetParam().expected));
}

// Channel names match whatever their case and come out in a fixed spelling. "SMS" and "WhatsApp"
// are the telling rows, since plain sentence case would give "Sms" and "Whatsapp". Other text,
// such as "live CHAT", falls back to sentence case.
INSTANTIATE_TEST_SUITE_P(Labels, FilterLabelTest,
                         ::testing::Values(TextCase{"sms", "SMS"}, TextCase{"SMS", "SMS"},
                                           TextCase{"whatsapp", "WhatsApp"}, TextCase{"WHATSAPP", "WhatsApp"},
                                           TextCase{"instagram", "Instagram"}, TextCase{"FaceBook", "Facebook"},
                                           TextCase{"GOOGLE", "Google"}, TextCase{"ALL", "All"},
                                           TextCase{"live CHAT", "Live chat"}, TextCase{"", ""}));

// Dates are given in the New York zone, which changes to daylight-saving time
// on 8 March 2026 and back on 1 November 2026.
const QTimeZone kZone("America/New_York");

// Builds a wall-clock time in kZone, at noon unless told otherwise. Months count from 1, as in
// QDate.
QDateTime at(int y, int mo, int d, int h = 12, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), kZone);
}

// One moment, t, as seen from now. The name and language together form the test name, so that pair
// must be unique within a suite.
struct DateCase {
    const char* name;
    QDateTime now;
    QDateTime t;
    const char* language;
    const char* expected;
};

// "yesterday across the spring change" in Spanish -> yesterday_across_the_spring_change_es
std::string caseName(const ::testing::TestParamInfo<DateCase>& info)
{
    // GoogleTest accepts only letters, digits and underscores in these names, so each other
    // character becomes its own underscore: "yesterday, given in UTC" in English gives
    // yesterday__given_in_UTC_en.
    std::string name;
    for (const char* p = info.param.name; *p; ++p) {
        const char ch = *p;
        // The cast matters because isalnum is undefined for negative char values other than EOF.
        name += (std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_');
    }
    return name + "_" + info.param.language;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// DateCase. Without it, a failure would not show the case in readable form.
void PrintTo(const DateCase& c, std::ostream* os)
{
    *os << c.name << " [" << c.language << "]";
}

// The strings table follows the case's language, as the application does.
class RelativeDateTest : public ::testing::TestWithParam<DateCase> {
protected:
    // The table has to be loaded before the helper runs, since the expected words differ by
    // language.
    void SetUp() override { CustomLocalizationsDelegate().load(AppLocale(QString::fromLatin1(GetParam().language))); }
    // The loaded strings outlive the test, so English is restored to keep a Spanish row from
    // affecting later tests.
    void TearDown() override { CustomLocalizationsDelegate().load(AppLocale::english()); }
};

TEST_P(RelativeDateTest, LabelsTheDayRelativeToNow)
{
    const DateCase& c = GetParam();
    EXPECT_EQ(desktopRelativeDate(c.t, c.now, QString::fromLatin1(c.language), kZone), QString::fromUtf8(c.expected));
}

// Has to be defined after kZone, which at() reads during static initialisation.
const QDateTime kNow = at(2026, 12, 16, 15, 30);  // a Wednesday

// Calendar days decide the label, not elapsed hours. Today or later gives the time, one day back
// "Yesterday", two to six days the weekday, and older dates the day and month, with the year added
// if it differs. The weekday wins over a change of year: 31 Dec seen on 2 Jan is "Thu". From 5 to
// 12 March is 167 hours between midnights, which whole-hour division by 24 would count as six days
// instead of seven.
INSTANTIATE_TEST_SUITE_P(
    Days, RelativeDateTest,
    ::testing::Values(
        DateCase{"earlier today", kNow, at(2026, 12, 16, 8, 7), "en", "8:07 AM"},
        DateCase{"earlier today", kNow, at(2026, 12, 16, 8, 7), "es", "8:07"},
        DateCase{"later today", kNow, at(2026, 12, 16, 18, 5), "en", "6:05 PM"},
        DateCase{"later today", kNow, at(2026, 12, 16, 18, 5), "es", "18:05"},
        DateCase{"in the future", kNow, at(2026, 12, 20, 9, 0), "en", "9:00 AM"},
        DateCase{"just after midnight", kNow, at(2026, 12, 16, 0, 1), "en", "12:01 AM"},
        DateCase{"yesterday", kNow, at(2026, 12, 15, 23, 59), "en", "Yesterday"},
        DateCase{"yesterday", kNow, at(2026, 12, 15, 0, 0), "es", "Ayer"},
        DateCase{"yesterday, given in UTC", kNow, QDateTime(QDate(2026, 12, 16), QTime(2, 0), Qt::UTC), "en",
                 "Yesterday"},
        DateCase{"two days back", kNow, at(2026, 12, 14, 9, 0), "en", "Mon"},
        DateCase{"two days back", kNow, at(2026, 12, 14, 9, 0), "es", "Lun"},
        DateCase{"six days back", kNow, at(2026, 12, 10, 0, 0), "en", "Thu"},
        DateCase{"six days back", kNow, at(2026, 12, 10, 0, 0), "es", "Jue"},
        DateCase{"seven days back", kNow, at(2026, 12, 9, 23, 0), "en", "Dec 9"},
        DateCase{"seven days back", kNow, at(2026, 12, 9, 23, 0), "es", "9 dic"},
        DateCase{"earlier this year", kNow, at(2026, 2, 1, 10, 0), "en", "Feb 1"},
        DateCase{"last year", kNow, at(2025, 12, 20, 10, 0), "en", "12/20/2025"},
        DateCase{"last year", kNow, at(2025, 12, 20, 10, 0), "es", "20/12/2025"},
        DateCase{"31 Dec seen on 2 Jan", at(2027, 1, 2, 9, 0), at(2026, 12, 31, 22, 0), "en", "Thu"},
        DateCase{"31 Dec seen on 2 Jan", at(2027, 1, 2, 9, 0), at(2026, 12, 31, 22, 0), "es", "Jue"},
        DateCase{"20 Dec seen on 10 Jan", at(2027, 1, 10, 9, 0), at(2026, 12, 20, 9, 0), "en", "12/20/2026"},
        // The two midnights around the spring change are 23 hours apart; the
        // day before is still yesterday.
        DateCase{"yesterday across the spring change", at(2026, 3, 9, 10, 0), at(2026, 3, 8, 1, 0), "en",
                 "Yesterday"},
        DateCase{"yesterday across the spring change", at(2026, 3, 9, 10, 0), at(2026, 3, 8, 1, 0), "es", "Ayer"},
        DateCase{"yesterday across the autumn change", at(2026, 11, 2, 10, 0), at(2026, 11, 1, 22, 0), "en",
                 "Yesterday"},
        DateCase{"seven days across the spring change", at(2026, 3, 12, 10, 0), at(2026, 3, 5, 23, 0), "en",
                 "Mar 5"},
        DateCase{"six days across the autumn change", at(2026, 11, 4, 10, 0), at(2026, 10, 29, 0, 30), "en",
                 "Thu"},
        DateCase{"a language without patterns", kNow, at(2026, 12, 9, 8, 5), "fr", "09/12/26"}),
    caseName);

// Loads no strings table, so Spanish month names here have to come from the language argument.
class MessageTimeTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(MessageTimeTest, ShowsTheDateOnlyOutsideToday)
{
    const DateCase& c = GetParam();
    EXPECT_EQ(desktopMessageTime(c.t, c.now, QString::fromLatin1(c.language), kZone), QString::fromUtf8(c.expected));
}

// Unlike the relative label, a future day gets its date: tomorrow is "Dec 17, 8:07 AM". The year
// appears only when it differs from that of now.
INSTANTIATE_TEST_SUITE_P(
    Messages, MessageTimeTest,
    ::testing::Values(DateCase{"today", kNow, at(2026, 12, 16, 15, 7), "en", "3:07 PM"},
                      DateCase{"today", kNow, at(2026, 12, 16, 15, 7), "es", "15:07"},
                      DateCase{"later today", kNow, at(2026, 12, 16, 23, 0), "en", "11:00 PM"},
                      DateCase{"yesterday", kNow, at(2026, 12, 15, 8, 7), "en", "Dec 15, 8:07 AM"},
                      DateCase{"yesterday", kNow, at(2026, 12, 15, 8, 7), "es", "15 dic, 8:07"},
                      DateCase{"tomorrow", kNow, at(2026, 12, 17, 8, 7), "en", "Dec 17, 8:07 AM"},
                      DateCase{"last year", at(2027, 1, 10, 9, 0), at(2026, 12, 20, 9, 0), "en",
                               "Dec 20, 2026, 9:00 AM"},
                      DateCase{"last year", at(2027, 1, 10, 9, 0), at(2026, 12, 20, 9, 0), "es",
                               "20 dic 2026, 9:00"},
                      DateCase{"the spring change", at(2026, 3, 8, 12, 0), at(2026, 3, 8, 3, 30), "en", "3:30 AM"},
                      DateCase{"a language without patterns", kNow, at(2026, 12, 9, 8, 5), "fr",
                               "09/12/26 08:05"}),
    caseName);

// The strings table follows the case's language, as the application does.
class DayLabelTest : public RelativeDateTest {};

TEST_P(DayLabelTest, TodayInWordsElseTheDayWithItsMonthsName)
{
    const DateCase& c = GetParam();
    EXPECT_EQ(desktopDayLabel(c.t, c.now, QString::fromLatin1(c.language), kZone), QString::fromUtf8(c.expected));
}

// Only today gets a word; yesterday is already a full date, always with the year. English pads the
// day ("Jun 02") while Spanish does not ("2 jun"). The UTC row is 21:00 on 15 December in New
// York, hence not "Today".
INSTANTIATE_TEST_SUITE_P(
    DayHeaders, DayLabelTest,
    ::testing::Values(DateCase{"today", kNow, at(2026, 12, 16, 0, 5), "en", "Today"},
                      DateCase{"today", kNow, at(2026, 12, 16, 0, 5), "es", "Hoy"},
                      DateCase{"yesterday", kNow, at(2026, 12, 15, 23, 59), "en", "Dec 15, 2026"},
                      DateCase{"yesterday", kNow, at(2026, 12, 15, 23, 59), "es", "15 dic 2026"},
                      DateCase{"a single digit day", kNow, at(2026, 6, 2, 9, 0), "en", "Jun 02, 2026"},
                      DateCase{"a single digit day", kNow, at(2026, 6, 2, 9, 0), "es", "2 jun 2026"},
                      DateCase{"last year", kNow, at(2025, 1, 31, 9, 0), "en", "Jan 31, 2025"},
                      DateCase{"last year", kNow, at(2025, 1, 31, 9, 0), "es", "31 ene 2025"},
                      DateCase{"today, given in UTC", kNow, QDateTime(QDate(2026, 12, 16), QTime(2, 0), Qt::UTC), "en",
                               "Dec 15, 2026"},
                      DateCase{"a language without patterns", kNow, at(2026, 12, 9, 8, 5), "fr", "09/12/26"}),
    caseName);

TEST(DesktopLanguageTest, FollowsTheViewsLocale)
{
    // A QWidget needs a live QApplication, so the test program must create one before this runs.
    QWidget spanish;
    spanish.setLocale(QLocale(QLocale::Spanish, QLocale::Mexico));
    EXPECT_EQ(desktopLanguageOf(&spanish), QStringLiteral("es"));
    QWidget english;
    english.setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(desktopLanguageOf(&english), QStringLiteral("en"));
    // Unsupported locales fall back to English here, whereas the date helpers given "fr" directly
    // use a numeric format.
    QWidget other;
    other.setLocale(QLocale(QLocale::French));
    EXPECT_EQ(desktopLanguageOf(&other), QStringLiteral("en")) << "the application speaks only English or Spanish";
}

}  // namespace
