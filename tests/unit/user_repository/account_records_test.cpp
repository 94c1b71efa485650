#include "data/dao/account_records.h"
#include "data/dao/base_dao_impl.h"
#include "data/dao/call_dao_impl.h"
#include "support/fakes/fake_preferences.h"
#include "support/own_data_folder.h"
#include "utils/document_util.h"
#include "utils/image_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An empty file `name` in `dir`; its path.
QString emptyFile(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return path;
}

// The account's records on a computer: its numbers, counts and played
// recordings in the cache database, its own extension and a device choice in
// the preferences, and its downloaded files.
class AccountRecordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        calls.saveSimPhoneNumber(SimPhoneNumber{QStringLiteral("+17865550111"), true});
        Destination main;
        main.destinationUuid = QStringLiteral("d-1");
        main.destinationNumber = QStringLiteral("3055550100");
        calls.saveVoiceDestinationSettings(main);
        calls.registerContactAction(QStringLiteral("2125550142"));
        played = DocumentUtil::saveDocument(DocumentUtil::getDocumentCachePath({QStringLiteral("rec-1"), QStringLiteral(".mp3")}), "ID3");
        calls.saveFileUri(QStringLiteral("rec-1"), played);
        invoice = DocumentUtil::saveDocument(
            DocumentUtil::getDocumentDownloadPath({QStringLiteral("invoice_1"), QStringLiteral(".pdf")}), "%PDF");
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::green);
        const QString picked = dir.filePath(QStringLiteral("picked.png"));
        EXPECT_TRUE(picture.save(picked));
        prepared = ImageUtil::compressImage(picked, 50);
        EXPECT_TRUE(ImageUtil::isPrepared(prepared));
        Extension own;
        own.extension = QStringLiteral("1004");
        calls.saveMyExtension(own);
        prefs->setValue(QStringLiteral("theme_mode"), QStringLiteral("dark"));
    }

    int rows(const QString& table)
    {
        QSqlQuery q = BaseDAO::exec(db->openDataBase(), QStringLiteral("SELECT COUNT(*) FROM ") + table);
        return q.next() ? q.value(0).toInt() : -1;
    }

    OwnDataFolder data;
    QTemporaryDir dir;
    std::shared_ptr<BaseDAOImpl> db = std::make_shared<BaseDAOImpl>(dir.path());
    std::shared_ptr<FakePreferences> prefs = std::make_shared<FakePreferences>();
    CallDaoImpl calls{db, prefs};
    AccountRecords records{db, prefs};
    QString played;
    QString invoice;
    QString prepared;  // a picture's copy made for sending
};

TEST_F(AccountRecordsTest, ADomainChangeKeepsOnlyThePersonsMobileNumber)
{
    records.forgetDomain();
    EXPECT_FALSE(calls.getVoiceDestinationSettings().has_value());
    EXPECT_FALSE(calls.getFileUri(QStringLiteral("rec-1")).has_value());
    EXPECT_EQ(rows(QStringLiteral("FrequentContact")), 0);
    EXPECT_FALSE(QFileInfo::exists(played));
    EXPECT_FALSE(QFileInfo::exists(invoice));
    // A draft kept for the domain left keeps its pictures until sign-out.
    EXPECT_TRUE(QFileInfo::exists(prepared));
    EXPECT_FALSE(prefs->contains(CallDaoImpl::kExtensionDetailsKey));
    ASSERT_TRUE(calls.getSimPhoneNumber().has_value());
    EXPECT_TRUE(calls.getSimPhoneNumber()->verification);
    EXPECT_EQ(prefs->values.value(QStringLiteral("theme_mode")), QStringLiteral("dark"));
}

TEST_F(AccountRecordsTest, ASignOutLeavesNothingOfTheAccountAndTheDevicesChoices)
{
    records.forgetAccount();
    EXPECT_FALSE(calls.getSimPhoneNumber().has_value());
    EXPECT_FALSE(calls.getVoiceDestinationSettings().has_value());
    for (const QString& table : AccountRecords::domainTables() + AccountRecords::personTables())
        EXPECT_EQ(rows(table), 0) << table.toStdString();
    EXPECT_FALSE(QDir(DocumentUtil::downloadDirectoryPath()).exists());
    EXPECT_FALSE(QFileInfo::exists(prepared));
    EXPECT_FALSE(prefs->contains(CallDaoImpl::kExtensionDetailsKey));
    EXPECT_EQ(prefs->values.value(QStringLiteral("theme_mode")), QStringLiteral("dark"));
}

// A link planted in the downloads folder is removed, never followed: what it
// points at is the user's.
TEST_F(AccountRecordsTest, LinksInTheDownloadsAreRemovedNotFollowed)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString kept = emptyFile(elsewhere, QStringLiteral("thesis.odt"));
    ASSERT_TRUE(QFile::link(elsewhere.path(), DocumentUtil::downloadDirectory() + QStringLiteral("/folder")));
    ASSERT_TRUE(QFile::link(kept, DocumentUtil::downloadDirectory() + QStringLiteral("/file")));

    records.forgetAccount();
    EXPECT_FALSE(QFileInfo::exists(DocumentUtil::downloadDirectoryPath()));
    EXPECT_TRUE(QFileInfo::exists(kept));
}

// Every step is tried: a database that cannot be opened still lets the
// files and the preference go, and the failure is reported.
TEST_F(AccountRecordsTest, AFailingStepDoesNotStopTheOthers)
{
    QTemporaryDir blocked;
    ASSERT_TRUE(blocked.isValid());
    AccountRecords broken(std::make_shared<BaseDAOImpl>(emptyFile(blocked, QStringLiteral("file"))), prefs);
    EXPECT_ANY_THROW(broken.forgetAccount());
    EXPECT_FALSE(QFileInfo::exists(invoice));
    EXPECT_FALSE(QFileInfo::exists(prepared));
    EXPECT_FALSE(prefs->contains(CallDaoImpl::kExtensionDetailsKey));
}

}  // namespace
