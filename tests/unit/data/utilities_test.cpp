/*
 * Pins down the exact results of the calendar, phone, text, MIME, device identity and document
 * helpers, so a changed rounding rule or file name shows up as a failed comparison. The
 * table-driven parts share one shape: a case struct holds an input and its expected outputs,
 * PrintTo names the case in failure messages, and a parameterised test runs once per row. The
 * device identity test swaps the process-wide SecureStore instance and has to put it back.
 * Document tests write real files, either in a temporary folder or under the application data
 * location, where they remove what they saved. Several of them rely on saveDocument returning the
 * path it really wrote, which can differ from the path it was given.
 */
#include "data/secure/secure_store.h"
#include "support/fakes/fake_preferences.h"
#include "support/fakes/in_memory_secure_store_backend.h"
#include "utils/app_utils.h"
#include "utils/calendar.h"
#include "utils/document_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

// Durations ------------------------------------------------------------------

struct DurationCase {
    qint64 seconds;
    // Below one hour this text carries seconds ("1m 5s"); from one hour on it carries hours and
    // minutes only ("1h 5m").
    const char* list;
    // Minutes and seconds below one hour, hours and minutes from there on, so "01:05" is expected
    // for both 65 and 3900 seconds.
    const char* clock;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as the struct. Without it a failing case would be reported as raw bytes instead of its
// input; the other case structs follow the same pattern.
void PrintTo(const DurationCase& c, std::ostream* os)
{
    *os << c.seconds;
}

// Carries no state of its own; it ties the parameter type to the suite name that TEST_P and
// INSTANTIATE_TEST_SUITE_P must both use.
class DurationTest : public ::testing::TestWithParam<DurationCase> {};

TEST_P(DurationTest, ListAndClockTexts)
{
    EXPECT_EQ(Calendar::secondsToDurationString(GetParam().seconds), QLatin1String(GetParam().list));
    EXPECT_EQ(Calendar::secondsToDurationStringPlayFormat(GetParam().seconds), QLatin1String(GetParam().clock));
}

// The rows sit on both sides of each switch in format. Below an hour nothing is rounded (3599
// gives "59m 59s"). Above it the minutes go to the nearest one: 3629 is an hour plus 29 seconds
// and stays at "1h 0m", while 3630 is an hour plus half a minute and becomes "1h 1m".
INSTANTIATE_TEST_SUITE_P(Seconds, DurationTest,
                         ::testing::Values(DurationCase{0, "0s", "00:00"}, DurationCase{45, "45s", "00:45"},
                                           DurationCase{59, "59s", "00:59"}, DurationCase{60, "1m 0s", "01:00"},
                                           DurationCase{65, "1m 5s", "01:05"}, DurationCase{3599, "59m 59s", "59:59"},
                                           DurationCase{3600, "1h 0m", "01:00"}, DurationCase{3629, "1h 0m", "01:00"},
                                           DurationCase{3630, "1h 1m", "01:01"}, DurationCase{3900, "1h 5m", "01:05"},
                                           DurationCase{36000, "10h 0m", "010:00"},
                                           // 59.5 minutes and more round into the next hour.
                                           DurationCase{7170, "2h 0m", "02:00"}));

TEST(CalendarTest, CompareByCalendarDay)
{
    // These two times are almost a full day apart yet must compare equal, because the time of day
    // is ignored.
    const QDateTime morning(QDate(2024, 5, 3), QTime(0, 1));
    const QDateTime night(QDate(2024, 5, 3), QTime(23, 59));
    EXPECT_EQ(Calendar::compare(morning, night), 0);
    EXPECT_EQ(Calendar::compare(night, morning), 0);
    // Only two hours lie between these values, but they cross a day, a month and a year boundary.
    // The result is therefore -1, and 1 with the arguments swapped.
    const QDateTime newYearsEve(QDate(2023, 12, 31), QTime(23, 0));
    const QDateTime newYear(QDate(2024, 1, 1), QTime(1, 0));
    EXPECT_EQ(Calendar::compare(newYearsEve, newYear), -1);
    EXPECT_EQ(Calendar::compare(newYear, newYearsEve), 1);
}

TEST(CalendarTest, FixedFormats)
{
    // Single-digit month, day, hour, minute and second make missing zero padding visible in the
    // expected text.
    const QDateTime date(QDate(2024, 3, 5), QTime(7, 8, 9));
    EXPECT_EQ(Calendar::formatToYYYYMMDDHHMMSS(date), QStringLiteral("2024-03-05 07:08:09"));
    EXPECT_EQ(Calendar::showInFormat(QStringLiteral("MMM dd, yyyy"), date), QStringLiteral("Mar 05, 2024"));
}

TEST(CalendarTest, PeriodStarts)
{
    const QDateTime midnight = Calendar::currentDateWithoutTime();
    EXPECT_EQ(midnight.time(), QTime(0, 0));
    EXPECT_EQ(midnight.date(), QDate::currentDate());
    // Calendar days back, each at its own midnight (a day is not always 24 hours).
    EXPECT_EQ(Calendar::getYesterday(), QDate::currentDate().addDays(-1).startOfDay());
    // Expected values are built with startOfDay rather than by subtracting seconds, so a daylight
    // saving change inside the 7 or 30 days does not shift them off midnight.
    EXPECT_EQ(Calendar::getBeginDateOfLastSevenDays(), QDate::currentDate().addDays(-7).startOfDay());
    EXPECT_EQ(Calendar::getBeginLast30Days(), QDate::currentDate().addDays(-30).startOfDay());
    // Only the day number is compared here, and only the date on the next line; the time of day of
    // these two results is left unchecked.
    EXPECT_EQ(Calendar::getBeginOfCurrentMonth().date().day(), 1);
    EXPECT_EQ(Calendar::getBeginOfYear().date(), QDate(QDate::currentDate().year(), 1, 1));
}

// Phone numbers ---------------------------------------------------------------

struct PhoneCase {
    const char* input;
    // Validity does not decide the other two columns alone: "5550123" is valid and still comes
    // back unchanged in both forms.
    bool valid;
    // Holds the input itself when the number is not one that gets the "(305) 555-0123" layout.
    const char* display;
    // A ten-digit number gains "+1" here, while input that fails the validity check is expected
    // back untouched.
    const char* complete;
};

void PrintTo(const PhoneCase& c, std::ostream* os)
{
    *os << c.input;
}

class PhoneNumberTest : public ::testing::TestWithParam<PhoneCase> {};

// The three calls get the same raw text, not each other's output, so each helper has to cope with
// separators and prefixes by itself.
TEST_P(PhoneNumberTest, ValidityDisplayAndDialableForm)
{
    const QString input = QString::fromUtf8(GetParam().input);
    EXPECT_EQ(AppUtils::checkValidUSAPhoneNumber(input), GetParam().valid);
    EXPECT_EQ(AppUtils::showPhoneNumberInFormat(input), QString::fromUtf8(GetParam().display));
    EXPECT_EQ(AppUtils::completeUsPhoneNumber(input), QString::fromUtf8(GetParam().complete));
}

// The first rows write one number in several ways and expect a single display and a single
// complete form. Small differences in separators matter: "+1 305-555-0123" is accepted, but "1 305
// 555 0123" and "1-305-555-0123" are not and pass through as typed. The empty string is invalid
// and stays empty.
INSTANTIATE_TEST_SUITE_P(
    UsAndOther, PhoneNumberTest,
    ::testing::Values(PhoneCase{"3055550123", true, "(305) 555-0123", "+13055550123"},
                      PhoneCase{"305-555-0123", true, "(305) 555-0123", "+13055550123"},
                      PhoneCase{"(305) 555-0123", true, "(305) 555-0123", "+13055550123"},
                      PhoneCase{"(305)5550123", true, "(305) 555-0123", "+13055550123"},
                      PhoneCase{"+1 305-555-0123", true, "(305) 555-0123", "+13055550123"},
                      PhoneCase{"13055550123", true, "(305) 555-0123", "+13055550123"},
                      PhoneCase{"+13055550123", true, "(305) 555-0123", "+13055550123"},
                      PhoneCase{"1 305 555 0123", false, "1 305 555 0123", "1 305 555 0123"},
                      PhoneCase{"1-305-555-0123", false, "1-305-555-0123", "1-305-555-0123"},
                      PhoneCase{"5550123", true, "5550123", "5550123"},
                      PhoneCase{"555-0123", false, "555-0123", "555-0123"},
                      PhoneCase{"-555-0123", true, "-555-0123", "5550123"},
                      PhoneCase{"abc3055550123", true, "abc3055550123", "abc3055550123"},
                      PhoneCase{"+523055550123", true, "+523055550123", "523055550123"},
                      PhoneCase{"0305550123", true, "(030) 555-0123", "+10305550123"},
                      PhoneCase{"+44 20 7946 0958", false, "+44 20 7946 0958", "+44 20 7946 0958"},
                      PhoneCase{"", false, "", ""}));

TEST(AppUtilsTest, CleanAndPossibleNumbers)
{
    // Cleaning drops the plus sign, spaces, parentheses and dashes but keeps letters and dots,
    // which is why "ext.9" survives at the end.
    EXPECT_EQ(AppUtils::cleanPhoneNumber(QStringLiteral("+1 (305) 555-0123 ext.9")), QStringLiteral("13055550123ext.9"));
    // This check is looser than the US one: the same "+44" number is refused by
    // checkValidUSAPhoneNumber. Seven digits pass, six and sixteen do not, and a dot or a letter
    // rules the text out whatever its length.
    EXPECT_TRUE(AppUtils::isPossiblePhoneNumber(QStringLiteral("+44 20 7946 0958")));
    EXPECT_TRUE(AppUtils::isPossiblePhoneNumber(QStringLiteral("5550123")));
    EXPECT_FALSE(AppUtils::isPossiblePhoneNumber(QStringLiteral("555012")));
    EXPECT_FALSE(AppUtils::isPossiblePhoneNumber(QStringLiteral("1234567890123456")));
    EXPECT_FALSE(AppUtils::isPossiblePhoneNumber(QStringLiteral("305.555.0123")));
    EXPECT_FALSE(AppUtils::isPossiblePhoneNumber(QStringLiteral("305555012a")));
}

TEST(AppUtilsTest, TextHelpers)
{
    // Covers letters that must be lowered as well as raised, an accented capital, a one-letter
    // word and a double space that has to be kept.
    EXPECT_EQ(AppUtils::capitalizeEachWord(QStringLiteral("MARÍA  DE LA o")), QStringLiteral("María  De La O"));
    EXPECT_EQ(AppUtils::capitalizeEachWord(QString()), QString());
    EXPECT_EQ(AppUtils::runeSubstring(QStringLiteral("short")), QStringLiteral("short"));
    // 19 letters then a character outside the basic plane: it is kept whole.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The text up to and including the emoji is 20 code points but 21 UTF-16 units, because the
    // emoji takes a surrogate pair. A cut after 20 units would keep half of that pair; counting
    // code points keeps it whole and drops only "tail".
    const QString name = QString(19, QLatin1Char('a')) + emoji + QStringLiteral("tail");
    EXPECT_EQ(AppUtils::runeSubstring(name), QString(19, QLatin1Char('a')) + emoji);
    // The second argument is the length at which cutting starts and the third is how much is kept.
    // Six characters stay below 7 and are unchanged; seven reach it, so the first 3 remain,
    // followed by "...".
    EXPECT_EQ(AppUtils::trunkString(QStringLiteral("abcdef"), 7, 3), QStringLiteral("abcdef"));
    EXPECT_EQ(AppUtils::trunkString(QStringLiteral("abcdefg"), 7, 3), QStringLiteral("abc..."));
}

// MIME types --------------------------------------------------------------------

struct MimeCase {
    const char* name;
    const char* type;
};

void PrintTo(const MimeCase& c, std::ostream* os)
{
    *os << c.name;
}

class MimeByNameTest : public ::testing::TestWithParam<MimeCase> {};

// The lookup searches for known text anywhere in the string instead of parsing an extension, so
// the order in which the texts are tried affects the result.
TEST_P(MimeByNameTest, FirstContainedTextDecides)
{
    EXPECT_EQ(AppUtils::getMimeTypeByExtension(QLatin1String(GetParam().name)), QLatin1String(GetParam().type));
}

// The path row shows the effect of that search: a folder name containing "ico" gives image/x-icon
// although the file ends in ".png". Matching is case-sensitive, as "a.JPG" shows, and a name with
// no known text yields an empty string rather than a default type.
INSTANTIATE_TEST_SUITE_P(Names, MimeByNameTest,
                         ::testing::Values(MimeCase{"clip.3gp", "video/3gpp"}, MimeCase{"fax.pdf", "application/pdf"},
                                           MimeCase{"vm.wav", "audio/wav"}, MimeCase{"v.mp4", "video/mp4"},
                                           MimeCase{"rec.mp3", "application/octet-stream"},
                                           MimeCase{"card.vcf", "text/x-vcard"},
                                           MimeCase{"/home/nico/photo.png", "image/x-icon"},
                                           MimeCase{"scan.tif", "image/tiff"}, MimeCase{"logo.svg", "image/svg+xml"},
                                           MimeCase{"a.webp", "image/webp"}, MimeCase{"a.bmp", "image/bmp"},
                                           MimeCase{"a.gif", "image/gif"}, MimeCase{"a.png", "image/png"},
                                           MimeCase{"a.JPG", ""}, MimeCase{"a.jpeg", "image/jpeg"},
                                           MimeCase{"notes.txt", ""}));

struct ExtCase {
    const char* type;
    // An empty optional means that no extension is expected at all, which is different from
    // expecting an empty string.
    std::optional<const char*> ext;
};

void PrintTo(const ExtCase& c, std::ostream* os)
{
    *os << c.type;
}

class ExtByTypeTest : public ::testing::TestWithParam<ExtCase> {};

TEST_P(ExtByTypeTest, TableThenAudioVideoSubtype)
{
    const std::optional<QString> ext = AppUtils::getExtByType(QLatin1String(GetParam().type));
    if (GetParam().ext) {
        // Comparing an optional with a plain value also fails when the optional is empty, so no
        // separate has_value check is needed in this branch.
        EXPECT_EQ(ext, QLatin1String(*GetParam().ext));
    } else {
        EXPECT_FALSE(ext.has_value());
    }
}

// Rows such as "image/png" come from a fixed table, and "IMAGE/GIF" shows that case does not
// matter. Audio and video types outside the table fall back to their subtype: "audio/x-foo;
// codecs=opus" loses its parameters and the "x-" and becomes ".foo". With no subtype, as in
// "audio/", or with another main type, as in "text/plain", there is no result.
INSTANTIATE_TEST_SUITE_P(Types, ExtByTypeTest,
                         ::testing::Values(ExtCase{"image/png", ".jpeg"}, ExtCase{"IMAGE/GIF", ".jpeg"},
                                           ExtCase{"text/x-vcard", ".vcf"}, ExtCase{"application/pdf", ".pdf"},
                                           ExtCase{"application/octet-stream", ".mp3"}, ExtCase{"audio/mpeg", ".mp3"},
                                           ExtCase{"audio/aac", ".m4a"}, ExtCase{"video/quicktime", ".mov"},
                                           ExtCase{"audio/x-foo; codecs=opus", ".foo"},
                                           ExtCase{"video/x-matroska", ".matroska"}, ExtCase{"text/plain", std::nullopt},
                                           ExtCase{"audio/", std::nullopt}));

// Device identity -------------------------------------------------------------

TEST(AppUtilsTest, DeviceIdIsRandomPerInstallationAndKept)
{
    // The backend stands for what stays on the machine between starts. Keeping this one object
    // while building a new SecureStore around it is what simulates a restart below.
    auto backend = std::make_shared<InMemorySecureStoreBackend>();
    auto prefs = std::make_shared<FakePreferences>();
    // AppUtils::deviceId takes no store argument, so the fake has to be installed as the shared
    // instance before the first call.
    SecureStore::setInstanceForTesting(std::make_shared<SecureStore>(backend, prefs));
    const QString first = AppUtils::deviceId();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(first).hasMatch()) << first.toStdString();
    // Looks into the backend directly, proving that the identifier was written through and not
    // merely remembered by the SecureStore object.
    EXPECT_EQ(backend->items.value(AppUtils::kDeviceIdKey), first);

    // The next start reads the same identifier back.
    SecureStore::setInstanceForTesting(std::make_shared<SecureStore>(backend, prefs));
    EXPECT_EQ(AppUtils::deviceId(), first);

    // Another installation gets another one.
    SecureStore::setInstanceForTesting(
        std::make_shared<SecureStore>(std::make_shared<InMemorySecureStoreBackend>(), prefs));
    // The preferences object is the same as before and only the backend is new, so a different
    // identifier shows that it does not come from the preferences.
    EXPECT_NE(AppUtils::deviceId(), first);
    // Clears the shared instance so that later tests in this process do not run against these
    // fakes.
    SecureStore::setInstanceForTesting(nullptr);
}

TEST(AppUtilsTest, DeviceAgentIsThePlaceholderOnTheDesktop)
{
    const auto agent = AppUtils::deviceAgent();
    // The size is checked first because the loop below would pass without checking anything on an
    // empty map.
    EXPECT_EQ(agent.size(), 3);
    for (auto it = agent.cbegin(); it != agent.cend(); ++it) EXPECT_EQ(it.key(), it.value());
}

// Documents ---------------------------------------------------------------------

struct SizeCase {
    qint64 bytes;
    const char* text;
};

void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.bytes;
}

class FileSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FileSizeTest, ReadableSize)
{
    EXPECT_EQ(DocumentUtil::readableSize(GetParam().bytes), QLatin1String(GetParam().text));
}

// Units change exactly at powers of 1024. Decimals are cut, not rounded: 1048575 bytes are
// 1023.999 KB and give "1023.99KB", where rounding would show 1024. Whole values keep one decimal
// ("2.0KB"), while plain bytes have none.
INSTANTIATE_TEST_SUITE_P(Sizes, FileSizeTest,
                         ::testing::Values(SizeCase{0, "0bytes"}, SizeCase{512, "512bytes"}, SizeCase{1023, "1023bytes"},
                                           SizeCase{1024, "1.0KB"}, SizeCase{1536, "1.5KB"}, SizeCase{2048, "2.0KB"},
                                           SizeCase{1048575, "1023.99KB"}, SizeCase{1048576, "1.0MB"},
                                           SizeCase{1500000, "1.43MB"}, SizeCase{1073741824, "1.0GB"}));

TEST(DocumentUtilTest, FileSizeReadsTheFileAndFailsWhenMissing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.bin"));
    // 1536 bytes are one and a half times 1024, hence "1.5KB" from the file on disk.
    DocumentUtil::saveDocument(path, QByteArray(1536, 'x'));
    EXPECT_EQ(DocumentUtil::getFileSize(path), QStringLiteral("1.5KB"));
    EXPECT_THROW(DocumentUtil::getFileSize(dir.filePath(QStringLiteral("missing"))), std::runtime_error);
}

TEST(DocumentUtilTest, Extension)
{
    // The result is what follows the last dot of the whole string, without the dot itself. Folder
    // names count too, and a string with no dot comes back complete.
    EXPECT_EQ(DocumentUtil::getFileExtension(QStringLiteral("report.final.pdf")), QStringLiteral("pdf"));
    EXPECT_EQ(DocumentUtil::getFileExtension(QStringLiteral("README")), QStringLiteral("README"));
    EXPECT_EQ(DocumentUtil::getFileExtension(QStringLiteral("/tmp/v1.2/README")), QStringLiteral("2/README"));
}

struct NameCase {
    const char* name;
    // Includes its leading dot, unlike the result of getFileExtension.
    const char* extension;
    const char* file;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name << " + " << c.extension;
}

// Returns a marker when the file cannot be opened, so a missing file differs from an empty one and
// shows up clearly in a failed comparison.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<unreadable>");
}

// Received names are reduced to a plain file name: letters of every script
// kept, never hidden, never empty, never a path.
class DownloadPathTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(DownloadPathTest, KeepsLettersOfEveryScriptInTheDownloadsFolder)
{
    // Cleaned first because the expected path is compared as text, where a doubled or trailing
    // separator would count as a difference.
    const QString data = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    const QString path =
        DocumentUtil::getDocumentDownloadPath(DocumentModel{QString::fromUtf8(GetParam().name), QString::fromUtf8(GetParam().extension)});
    EXPECT_EQ(path, data + QStringLiteral("/downloads/") + QString::fromUtf8(GetParam().file));
    // The folder has to exist once a path has been handed out, since saveDocument throws when the
    // parent folder is missing.
    EXPECT_TRUE(QDir(data + QStringLiteral("/downloads")).exists());
}

// Separators and control characters are removed, not replaced: "a/b" becomes "ab", and the tab in
// "marzo\t2024" leaves no space behind. Runs of spaces shrink to one, and leading dots and outer
// spaces go. When nothing is left, "download" takes over. The extension is reduced as well, so
// "./../sh" ends up as ".sh". Two rows expect the same "download" because asking for a path does
// not take the name.
INSTANTIATE_TEST_SUITE_P(
    Names, DownloadPathTest,
    ::testing::Values(NameCase{"fax_3055550123_1700000000", ".pdf", "fax_3055550123_1700000000.pdf"},
                      NameCase{"../x", ".pdf", "x.pdf"}, NameCase{"a/b", ".mp3", "ab.mp3"},
                      NameCase{"", ".pdf", "download.pdf"}, NameCase{"..", "", "download"},
                      NameCase{"", "", "download"}, NameCase{"/etc/passwd", "", "etcpasswd"},
                      NameCase{".bashrc", "", "bashrc"}, NameCase{" . hidden ", ".pdf", "hidden.pdf"},
                      NameCase{"INV 2024/07:ü", ".pdf", "INV 202407ü.pdf"},
                      NameCase{"Factura  marzo\t2024", ".pdf", "Factura marzo2024.pdf"},
                      NameCase{"发票", ".pdf", "发票.pdf"}, NameCase{"счёт", ".pdf", "счёт.pdf"},
                      NameCase{"فاتورة", ".pdf", "فاتورة.pdf"}, NameCase{"चालान", ".pdf", "चालान.pdf"},
                      NameCase{"e\xcc\x81t\xc3\xa9", ".pdf", "\xc3\xa9t\xc3\xa9.pdf"},  // NFC
                      NameCase{"a\r\nb\x01", ".pdf", "ab.pdf"}, NameCase{"doc", "./../sh", "doc.sh"},
                      NameCase{"quorvix", ".db", "quorvix.db"}));

TEST(DocumentUtilTest, OtherScriptsNoLongerCollapseIntoOneHiddenName)
{
    // If letters outside Latin were dropped, both names would be reduced to the same text and one
    // document could be confused with the other.
    EXPECT_NE(DocumentUtil::safeFileName(QStringLiteral("发票"), QStringLiteral(".pdf")),
              DocumentUtil::safeFileName(QStringLiteral("счёт"), QStringLiteral(".pdf")));
    // An ellipsis alone leaves no letter to build a name from; the result still must not begin
    // with a dot, which would hide the file on Unix systems.
    EXPECT_FALSE(DocumentUtil::safeFileName(QStringLiteral("…"), QStringLiteral(".pdf")).startsWith(QLatin1Char('.')));
}

TEST(DocumentUtilTest, LongNamesFitTheFileSystemWithRoomForANumber)
{
    const QString name = DocumentUtil::safeFileName(QString(300, QChar(0x05D0)), QStringLiteral(".pdf"));  // 2 bytes each
    // 255 bytes is the usual limit for one file name, and the raw text here is 600 bytes. The
    // number 99999 adds " (99999)", 8 more bytes, so safeFileName has to shorten with that suffix
    // in mind.
    EXPECT_LE(DocumentUtil::numberedFileName(name, 99999).toUtf8().size(), 255);
    EXPECT_TRUE(name.endsWith(QStringLiteral(".pdf")));
    // Each of these characters takes 4 bytes in UTF-8 and two UTF-16 units, 800 bytes in total.
    // The 12 bytes held back for a number leave 243, enough for at most 60 whole characters.
    const QString astral = DocumentUtil::safeFileName(QString::fromUcs4(std::u32string(200, U'\U00020000').c_str()));
    EXPECT_LE(astral.toUtf8().size(), 255 - 12);
    EXPECT_FALSE(astral.isEmpty());
    EXPECT_TRUE(astral.isValidUtf16());  // never cut inside a surrogate pair
}

TEST(DocumentUtilTest, NumberedNameGoesBeforeTheExtension)
{
    // The number goes in front of the last dot only, so "a.b.pdf" keeps "a.b" together; a name
    // without a dot gets it at the end.
    EXPECT_EQ(DocumentUtil::numberedFileName(QStringLiteral("a.pdf"), 2), QStringLiteral("a (2).pdf"));
    EXPECT_EQ(DocumentUtil::numberedFileName(QStringLiteral("a.b.pdf"), 3), QStringLiteral("a.b (3).pdf"));
    EXPECT_EQ(DocumentUtil::numberedFileName(QStringLiteral("download"), 2), QStringLiteral("download (2)"));
}

// A received document named like the client's own files lands in the
// downloads folder: the cache database, its journal and the error log are
// untouched.
TEST(DocumentUtilTest, DownloadsNeverReachTheClientsOwnFiles)
{
    const QString data = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    // Needed before the first save, because saveDocument does not create missing folders.
    QDir().mkpath(data);
    for (const char* own : {"quorvix.db", "quorvix.db-journal", "crash-reports.log"}) {
        const QString ownPath = data + QLatin1Char('/') + QLatin1String(own);
        // A file left from an earlier run would not be replaced: saveDocument would pick a
        // numbered name, and the checks on ownPath would then read old content.
        QFile::remove(ownPath);
        DocumentUtil::saveDocument(ownPath, QByteArray("own"));
        const QString fileName = QString::fromLatin1(own);
        // Splits at the first dot and keeps the dot with the second half, so "quorvix.db-journal"
        // becomes "quorvix" and ".db-journal" and joins back to exactly the client's own file
        // name.
        const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
        const QString path = DocumentUtil::saveDocument(
            DocumentUtil::getDocumentDownloadPath(DocumentModel{fileName.left(dot), fileName.mid(dot)}), QByteArray("planted"));
        // Compares parent folders, so even a numbered copy placed beside the client's files would
        // fail.
        EXPECT_NE(QFileInfo(path).absolutePath(), QFileInfo(data).absoluteFilePath()) << own;
        EXPECT_EQ(readAll(ownPath), QStringLiteral("own")) << own;
        EXPECT_EQ(readAll(path), QStringLiteral("planted")) << own;
        // These files live outside any temporary folder, so nothing else removes them.
        QFile::remove(ownPath);
        QFile::remove(path);
    }
}

TEST(DocumentUtilTest, ASecondDownloadOfTheSameNameIsNumberedNotReplaced)
{
    QTemporaryDir dir;
    const DocumentModel doc{QStringLiteral("invoice"), QStringLiteral(".pdf")};
    const QString first = DocumentUtil::saveDocument(DocumentUtil::getDocumentDownloadPath(doc, dir.path()), "one");
    const QString second = DocumentUtil::saveDocument(DocumentUtil::getDocumentDownloadPath(doc, dir.path()), "two");
    // A name handed out before another download took it is not replaced either.
    const QString stale = dir.filePath(QStringLiteral("invoice.pdf"));
    // This path was built by hand and is already taken, so the next free number has to be found
    // during the save. Callers must therefore use the returned path, not the one they passed in.
    const QString third = DocumentUtil::saveDocument(stale, "three");
    EXPECT_EQ(first, dir.filePath(QStringLiteral("invoice.pdf")));
    EXPECT_EQ(second, dir.filePath(QStringLiteral("invoice (2).pdf")));
    EXPECT_EQ(third, dir.filePath(QStringLiteral("invoice (3).pdf")));
    EXPECT_EQ(readAll(first), QStringLiteral("one"));
    EXPECT_EQ(readAll(second), QStringLiteral("two"));
    EXPECT_EQ(readAll(third), QStringLiteral("three"));
    // Hidden files are listed too, because a leftover temporary could have a name starting with a
    // dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);  // no temporary left
}

TEST(DocumentUtilTest, CachePathIsFixedPerDocument)
{
    const DocumentModel media{QStringLiteral("m-42"), QStringLiteral(".jpeg")};
    const QString path = DocumentUtil::getDocumentCachePath(media);
    EXPECT_TRUE(path.endsWith(QStringLiteral("/downloads/cache/m-42.jpeg")));
    DocumentUtil::saveDocument(path, "x");
    // Asked again after the file exists, the cache path must stay the same. A download path would
    // move on to a numbered name, and the cached copy could then not be found by its document.
    EXPECT_EQ(DocumentUtil::getDocumentCachePath(media), path);
    QFile::remove(path);
}

TEST(DocumentUtilTest, FailedSaveLeavesNothingBehind)
{
    QTemporaryDir dir;
    // A target inside a missing folder cannot be written: nothing appears.
    EXPECT_THROW(DocumentUtil::saveDocument(dir.filePath(QStringLiteral("none/doc.pdf")), QByteArray("new")),
                 std::runtime_error);
    // The failed save must not create the missing folder as a side effect.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("none"))));
    // The parent is checked as well, hidden entries included, in case a partly written file was
    // placed there.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

}  // namespace

TEST(DocumentUtilTest, ASavedDownloadIsNeverExecutable)
{
    QTemporaryDir dir;
    const QString path = DocumentUtil::saveDocument(dir.filePath(QStringLiteral("doc.pdf")), QByteArray("new"));
    const QFile::Permissions p = QFile::permissions(path);
    // The mask is non-zero if even one of the four execute bits is set, so this covers owner,
    // user, group and others in one check.
    EXPECT_FALSE(p & (QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther));
    EXPECT_TRUE(p & QFile::ReadOwner);
}
