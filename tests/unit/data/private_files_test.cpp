#include "data/api/api_reply.h"
#include "data/api/base_api.h"
#include "data/dao/base_dao_impl.h"
#include "data/global_status/global_status.h"
#include "data/transfer/transfer_usage_store.h"
#include "support/fakes/memory_token_dao.h"
#include "support/own_data_folder.h"
#include "support/wait.h"
#include "unit/realtime/fake_network.h"
#include "utils/document_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The permission bits of `path`, as `ls -l` shows them; -1 when it is missing.
int modeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

// Sets the process's umask for a scope.
class Umask {
public:
    explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
    ~Umask() { ::umask(previous_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t previous_;
};

struct SavedModeCase {
    const char* name;
    mode_t umask;
    DocumentUtil::SavedFor savedFor;
    int mode;
};

void PrintTo(const SavedModeCase& c, std::ostream* os)
{
    *os << c.name;
}

class SavedModeTest : public ::testing::TestWithParam<SavedModeCase> {};

// A file saved for the user gets what the user's umask allows of read and
// write; the client's own copies are owner-only whatever the umask.
TEST_P(SavedModeTest, UserFilesFollowTheUmaskAndTheClientsAreOwnerOnly)
{
    const SavedModeCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Umask mask(c.umask);
    const QString path = DocumentUtil::saveDocument(dir.filePath(QStringLiteral("doc.pdf")), "%PDF", c.savedFor);
    EXPECT_EQ(modeOf(path), c.mode) << std::oct << modeOf(path);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SavedModeTest,
    ::testing::Values(SavedModeCase{"user_umask_022", 022, DocumentUtil::SavedFor::user, 0644},
                      SavedModeCase{"user_umask_077", 077, DocumentUtil::SavedFor::user, 0600},
                      SavedModeCase{"user_umask_027", 027, DocumentUtil::SavedFor::user, 0640},
                      SavedModeCase{"user_umask_002", 002, DocumentUtil::SavedFor::user, 0664},
                      SavedModeCase{"client_umask_022", 022, DocumentUtil::SavedFor::client, 0600},
                      SavedModeCase{"client_umask_000", 000, DocumentUtil::SavedFor::client, 0600}),
    [](const ::testing::TestParamInfo<SavedModeCase>& info) { return std::string(info.param.name); });

// The audio of a recording saved into a folder the user picked is the
// user's; the one fetched for the player stays in the client's owner-only
// cache, whose folders nobody else may enter, even those made by an older
// version with the umask's modes.
TEST(PrivateFilesTest, RecordingsSavedForTheUserAndForThePlayer)
{
    const OwnDataFolder data;
    const Umask mask(022);
    ASSERT_TRUE(QDir().mkpath(data.path() + QStringLiteral("/downloads/cache")));
    for (const QString& folder : {data.path(), data.path() + QStringLiteral("/downloads"),
                                  data.path() + QStringLiteral("/downloads/cache")})
        ASSERT_EQ(modeOf(folder), 0755);

    QTemporaryDir picked;
    ASSERT_TRUE(picked.isValid());
    const DocumentModel recording{QStringLiteral("call-1"), QStringLiteral(".mp3")};
    // Fetched as the call and voicemail clients fetch it: the real network
    // handler writes the audio to its part file as it arrives; only the
    // network beneath it is a double.
    const auto requests = std::make_shared<FakeRequests>();
    const auto tokens = std::make_shared<MemoryTokenDao>();
    tokens->token = Token{QStringLiteral("access"), QStringLiteral("refresh")};
    const auto network = std::make_shared<NetworkHandler>(
        tokens, nullptr, QStringLiteral("https://api.quorvix.test"), QSslConfiguration(),
        [requests] { return std::make_unique<FakeNetwork>(requests); });
    BaseApi baseApi{tokens, network, std::make_shared<GlobalStatus>(), QStringLiteral("https://auth.quorvix.test"),
                    [] { return std::optional<DeviceIdentity>(DeviceIdentity{QStringLiteral("d"), QStringLiteral("{}")}); }};
    const auto save = [&](const DocumentModel& document, const QString& folder) {
        std::optional<QString> path;
        ApiReply::getAudio(
            baseApi, network, ApiRoute("/api/call/recording"), document, folder,
            [&path](const QString& p) { path = p; },
            [&path](const AppError& error) { path = QStringLiteral("failed: ") + error.describe(); });
        FakeReply* reply = requests->last();
        if (!reply) return QStringLiteral("no request");
        reply->respond(200, "audio/mpeg");
        reply->push("ID3");
        reply->end();
        if (!waitUntil([&] { return path.has_value(); })) return QStringLiteral("no answer");
        return *path;
    };
    const QString saved = save(recording, picked.path());
    EXPECT_EQ(QFileInfo(saved).absolutePath(), QFileInfo(picked.path()).absoluteFilePath());
    EXPECT_EQ(modeOf(saved), 0644);

    const QString cached = save(recording, QString());
    EXPECT_EQ(QFileInfo(cached).absolutePath(), data.path() + QStringLiteral("/downloads/cache"));
    EXPECT_EQ(modeOf(cached), 0600);
    for (const QString& folder : {data.path(), data.path() + QStringLiteral("/downloads"),
                                  data.path() + QStringLiteral("/downloads/cache")})
        EXPECT_EQ(modeOf(folder), 0700) << folder.toStdString();

    const QString document = DocumentUtil::saveDocument(
        DocumentUtil::getDocumentDownloadPath({QStringLiteral("invoice_1"), QStringLiteral(".pdf")}), "%PDF");
    EXPECT_EQ(modeOf(document), 0600);
}

// Both SQLite databases and their folder are owner-only, also when an older
// version left them with the umask's modes.
TEST(PrivateFilesTest, TheCacheDatabasesAreOwnerOnly)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString dir = root.filePath(QStringLiteral("data"));
    const Umask mask(022);
    ASSERT_TRUE(QDir().mkpath(dir));
    QFile old(dir + QLatin1Char('/') + TransferUsageStore::kFileName);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    ASSERT_EQ(modeOf(old.fileName()), 0644);

    {
        BaseDAOImpl cache(dir);
        cache.openDataBase();
        TransferUsageStore transfers(dir);
        transfers.recordUse(QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("Front desk"), true);
        ASSERT_TRUE(transfers.lastUsed(QStringLiteral("1001")).has_value());
    }
    EXPECT_EQ(modeOf(dir), 0700);
    EXPECT_EQ(modeOf(dir + QLatin1Char('/') + BaseDAOImpl::kFileName), 0600);
    EXPECT_EQ(modeOf(old.fileName()), 0600);
}

}  // namespace
