/*
 * Runs tables of input and expected output against three text rules for faxes: reading a typed
 * recipient, showing a stored number again, and naming a downloaded document. Each loop puts its
 * input into a SCOPED_TRACE, so a failure names the row it came from. The two destination tests
 * compare strings and messages only, while the name test also saves files into a temporary folder
 * to see how the name behaves on disk.
 */
#include "fax_fakes.h"

#include "ui/fax/fax_destination.h"
#include "ui/fax/fax_document_name.h"
#include "utils/document_util.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The recipient field: digits only, exactly ten, separators allowed;
// anything else is refused with the field's message before sending.
TEST(FaxDestinationRule, TenDigitsOrTheFieldsMessage)
{
    struct Case {
        QString typed;
        std::optional<QString> sent;
        QString message;
    };
    const QString required = QStringLiteral("This field is required");
    const QString invalid = QStringLiteral("Invalid phone number for USA");
    const std::vector<Case> cases{
        {QStringLiteral("305-555-0101"), QStringLiteral("13055550101"), QString()},
        {QStringLiteral("3055550101"), QStringLiteral("13055550101"), QString()},
        {QStringLiteral("(305) 555-0101"), QStringLiteral("13055550101"), QString()},
        {QString(), std::nullopt, required},
        {QStringLiteral("305-555-010"), std::nullopt, invalid},
        {QStringLiteral("1-305-555-0101"), std::nullopt, invalid},
        {QStringLiteral("305-55a-0101"), std::nullopt, invalid},
        {QStringLiteral("305-555-01O1"), std::nullopt, invalid},
        {QStringLiteral("+305-555-010"), std::nullopt, invalid},
        {QStringLiteral("305.555.0101"), std::nullopt, invalid},
        // Other digits than 0-9 are not digits of a US number.
        {QStringLiteral("٣٠٥٥٥٥٠١٠١"), std::nullopt, invalid},
        {QStringLiteral("----------"), std::nullopt, invalid},
    };
    const auto validate = FaxDestination::validator();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // An accepted number gains the country code: 305-555-0101 becomes 13055550101. A typed
        // leading 1 would make eleven digits, so 1-305-555-0101 is refused.
        EXPECT_EQ(FaxDestination::fromField(c.typed), c.sent);
        // A valid entry yields no message, which value_or turns into the empty string held by the
        // accepted rows.
        EXPECT_EQ(validate(c.typed).value_or(QString()), c.message);
    }
}

// A stored destination in the resend field: US numbers in 3-3-4 groups,
// anything else as it is.
TEST(FaxDestinationRule, PrefillOfAStoredNumber)
{
    // Ten digits, or eleven starting with 1, are grouped. Length decides, not origin: 4930123456
    // has ten digits and becomes 493-012-3456, while 004930123456 has twelve and stays untouched.
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("13055550101"), QStringLiteral("305-555-0101")},
        {QStringLiteral("3055550101"), QStringLiteral("305-555-0101")},
        {QStringLiteral("+13055550101"), QStringLiteral("305-555-0101")},
        {QStringLiteral("4930123456"), QStringLiteral("493-012-3456")},
        {QStringLiteral("004930123456"), QStringLiteral("004930123456")},
        {QStringLiteral("+4930123456789"), QStringLiteral("+4930123456789")},
        {QString(), QString()},
    };
    for (const auto& [stored, shown] : cases) {
        SCOPED_TRACE(stored.toStdString());
        EXPECT_EQ(FaxDestination::prefill(stored), shown);
    }
}

// The name of a downloaded fax comes from the digits of the number, or the
// fax's id, never from the raw caller ID, and stays a plain name.
TEST(FaxDocumentNameRule, DigitsOfTheNumberOrTheId)
{
    struct Case {
        std::optional<QString> number;
        std::optional<QString> id;
        QString prefix;
    };
    // A number without ASCII digits gives way to the id, whose path characters are dropped: "../x"
    // leaves "x". When the id leaves nothing either, as with "/.." or "--", the prefix is "fax".
    const std::vector<Case> cases{
        {QStringLiteral("+1 (305) 555-0101"), QStringLiteral("u-1"), QStringLiteral("13055550101")},
        {QStringLiteral("/"), QStringLiteral("0e5f-77"), QStringLiteral("0e5f-77")},
        {QStringLiteral(".."), QStringLiteral("abc"), QStringLiteral("abc")},
        {QStringLiteral("../../.ssh/id"), QStringLiteral("../x"), QStringLiteral("x")},
        {QString(), QStringLiteral("f-9"), QStringLiteral("f-9")},
        {std::nullopt, std::nullopt, QStringLiteral("fax")},
        {QStringLiteral("ACME FAX"), QStringLiteral("/.."), QStringLiteral("fax")},
        {QStringLiteral("Ünïcode"), QStringLiteral("--"), QStringLiteral("fax")},
    };
    // A fixed time makes the suffix exact. Hyphens replace the colons, which Windows forbids in
    // file names.
    const QDateTime now(QDate(2026, 12, 17), QTime(8, 49, 25));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number.value_or(QStringLiteral("<none>")).toStdString());
        // Several rows end in the same "fax" name, so each needs its own folder; in a shared one
        // the first save would find its name taken.
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        FaxModel fax;
        fax.faxCallerIdNumber = c.number;
        fax.faxFileUuid = c.id;
        const QString name = FaxDocumentName::of(fax, now);
        EXPECT_EQ(name, c.prefix + QStringLiteral("_2026-12-17T08-49-25"));
        // Saved twice under that name: two files side by side in the folder.
        const QString first = DocumentUtil::saveDocument(
            DocumentUtil::getDocumentDownloadPath({name, QStringLiteral(".pdf")}, folder.path()), "1");
        // The path is requested again only after the first save, when that file already exists.
        const QString second = DocumentUtil::saveDocument(
            DocumentUtil::getDocumentDownloadPath({name, QStringLiteral(".pdf")}, folder.path()), "2");
        EXPECT_EQ(QFileInfo(first).absolutePath(), QDir(folder.path()).absolutePath());
        EXPECT_EQ(QFileInfo(second).absolutePath(), QDir(folder.path()).absolutePath());
        EXPECT_NE(first, second);
        EXPECT_EQ(QFileInfo(first).fileName(), name + QStringLiteral(".pdf"));
    }
}
