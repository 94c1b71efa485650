#include "sign_in_fakes.h"
#include "support/child_test.h"
#include "support/own_data_folder.h"
#include "support/prepared_copy_child.h"
#include "support/png_test_file.h"
#include "ui/splash/splash_bloc.h"
#include "utils/document_util.h"
#include "utils/image_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using StoredToken = Result<std::optional<LoginModel>>;
using TokenInfo = Result<std::optional<Token>>;

StoredToken stored(bool twoFaEnabled, bool authCompleted)
{
    return StoredToken::success(loginModel(twoFaEnabled, authCompleted));
}

struct DecisionCase {
    const char* name;
    StoredToken storedToken;
    bool refreshed;        // refreshSecurityToken's answer
    TokenInfo tokenInfo;   // refreshTokenInfo's answer
    NavigationPageMode expected;
    QStringList expectedCalls;
};

class SplashDecisionTest : public ::testing::TestWithParam<DecisionCase> {};

const QStringList kBothRefreshes{QStringLiteral("refreshSecurityToken"), QStringLiteral("refreshTokenInfo")};

} // namespace

// The stored sign-in is resumed only when a token is stored, the second
// factor is off or passed, and both refreshes work; the first row that
// fails decides, and later steps are not run.
TEST_P(SplashDecisionTest, DecidesFromTheStoredSignIn)
{
    const DecisionCase& c = GetParam();
    auto users = std::make_shared<StubUserRepository>();
    users->storedToken = c.storedToken;
    users->refreshSecurityTokenAnswer = c.refreshed;
    users->refreshTokenInfoAnswer = c.tokenInfo;
    auto configs = std::make_shared<FakeConfigsRepository>();
    configs->newInstallation = false;
    auto bloc = std::make_shared<SplashBloC>(users, configs, std::make_shared<RecordingLogger>());

    bloc->initConfigs();
    ASSERT_TRUE(bloc->initialDataStream().hasValue());
    EXPECT_EQ(bloc->initialDataStream().value().mode, c.expected);
    EXPECT_EQ(users->calls, c.expectedCalls);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SplashDecisionTest,
    ::testing::Values(
        DecisionCase{"NothingStored", StoredToken::success(std::nullopt), true,
                     TokenInfo::success(Token{QStringLiteral("a")}), NavigationPageMode::LOGIN, {}},
        DecisionCase{"StoredTokenUnreadable", StoredToken::error(QStringLiteral("store locked")), true,
                     TokenInfo::success(Token{QStringLiteral("a")}), NavigationPageMode::LOGIN, {}},
        // Stopped at the second-factor form: no request at all.
        DecisionCase{"SecondFactorNotCompleted", stored(true, false), true,
                     TokenInfo::success(Token{QStringLiteral("a")}), NavigationPageMode::LOGIN, {}},
        DecisionCase{"SecondFactorCompleted", stored(true, true), true,
                     TokenInfo::success(Token{QStringLiteral("fresh")}), NavigationPageMode::HOME, kBothRefreshes},
        DecisionCase{"NoSecondFactor", stored(false, false), true, TokenInfo::success(Token{QStringLiteral("fresh")}),
                     NavigationPageMode::HOME, kBothRefreshes},
        // The token renewal failed: the sign-in information is not reloaded.
        DecisionCase{"RenewalFails", stored(false, false), false, TokenInfo::success(Token{QStringLiteral("fresh")}),
                     NavigationPageMode::LOGIN, {QStringLiteral("refreshSecurityToken")}},
        // Online without a stored current domain: no token comes back.
        DecisionCase{"NoCurrentDomain", stored(false, false), true, TokenInfo::success(std::nullopt),
                     NavigationPageMode::LOGIN, kBothRefreshes},
        DecisionCase{"ReloadFails", stored(false, true), true, TokenInfo::error(QStringLiteral("no network")),
                     NavigationPageMode::LOGIN, kBothRefreshes}),
    [](const ::testing::TestParamInfo<DecisionCase>& info) { return std::string(info.param.name); });

// Offline the repository renews nothing and gives the stored token back: the
// user goes home on it.
TEST(SplashBlocTest, OfflineWithACompleteStoredSignInGoesHome)
{
    auto users = std::make_shared<StubUserRepository>();
    users->storedToken = stored(true, true);
    users->refreshSecurityTokenAnswer = true;  // offline: true at once
    users->refreshTokenInfoAnswer = TokenInfo::success(Token{QStringLiteral("stored")});
    auto bloc = std::make_shared<SplashBloC>(users, std::make_shared<FakeConfigsRepository>(),
                                             std::make_shared<RecordingLogger>());
    bloc->initConfigs();
    EXPECT_EQ(bloc->initialDataStream().value().mode, NavigationPageMode::HOME);
}

// The cache database is deleted on every start until a sign-in finished the
// first run, and a failing deletion does not stop the decision.
TEST(SplashBlocTest, FirstRunDeletesTheCacheDatabaseAndGoesOnWhateverHappens)
{
    struct Case {
        bool newInstallation;
        bool throwOnInitial;
        bool throwOnRemove;
        bool removes;
    };
    for (const Case& c : {Case{true, false, false, true}, Case{false, false, false, false},
                          Case{true, false, true, true}, Case{true, true, false, false}}) {
        auto users = std::make_shared<StubUserRepository>();
        auto configs = std::make_shared<FakeConfigsRepository>();
        configs->newInstallation = c.newInstallation;
        configs->throwOnInitialInstallation = c.throwOnInitial;
        configs->throwOnRemoveDB = c.throwOnRemove;
        auto logger = std::make_shared<RecordingLogger>();
        auto bloc = std::make_shared<SplashBloC>(users, configs, logger);
        bloc->initConfigs();
        EXPECT_EQ(configs->calls.contains(QStringLiteral("removeDB")), c.removes);
        ASSERT_TRUE(bloc->initialDataStream().hasValue()) << "the decision goes on";
        EXPECT_EQ(bloc->initialDataStream().value().mode, NavigationPageMode::LOGIN);
        EXPECT_EQ(logger->lines.isEmpty(), !(c.throwOnInitial || c.throwOnRemove)) << "failures are logged";
        EXPECT_FALSE(configs->calls.contains(QStringLiteral("setFinishInitialConfiguration")))
            << "the splash never ends the first run";
    }
}

// A copy of the program that prepares a picture (QUORVIX_PICTURE) to be
// sent and ends: normally, or killed (QUORVIX_ENDING=killed) with its lock
// left behind. It says where the copy is.
TEST(PreparedCopiesChild, PreparesAPictureAndEnds)
{
    QUORVIX_CHILD_ONLY();
    useParentDataFolder();
    preparePictureAndSayWhere();
    if (HasFatalFailure()) return;
    if (qEnvironmentVariable("QUORVIX_ENDING") == QLatin1String("killed")) ::kill(::getpid(), SIGKILL);
}

// Another copy of the program starts: its start-up decision.
TEST(PreparedCopiesChild, AnotherCopyStarts)
{
    QUORVIX_CHILD_ONLY();
    useParentDataFolder();
    auto bloc = std::make_shared<SplashBloC>(std::make_shared<StubUserRepository>(),
                                             std::make_shared<FakeConfigsRepository>(),
                                             std::make_shared<RecordingLogger>());
    bloc->initConfigs();
    ASSERT_TRUE(bloc->initialDataStream().hasValue()) << "the decision goes on";
}

// No draft and no sending outlives its run: at start, the prepared picture
// copies of runs that ended (a draft's, one being sent at quit, a run that
// was killed) go, before anything else is decided. The copies of a run that
// is still going (another copy of the program, about to send them) stay.
TEST(SplashBlocTest, AtStartTheCopiesOfEndedRunsGoAndThoseOfARunningOneStay)
{
    OwnDataFolder data;
    QTemporaryDir picked;
    ASSERT_TRUE(picked.isValid());
    const QString picture = picked.filePath(QStringLiteral("IMG_0001.png"));
    ASSERT_TRUE(PngTestFile::disc(picture, {QSize(64, 48)}));

    // This process runs and holds a copy it is about to send.
    const QString mine = ImageUtil::compressImage(picture, 50);
    ASSERT_TRUE(ImageUtil::isPrepared(mine));

    // Two runs that prepared a copy each and ended.
    QStringList ended;
    for (const char* ending : {"normally", "killed"}) {
        QProcessEnvironment env = parentDataFolderEnvironment();
        env.insert(QStringLiteral("QUORVIX_PICTURE"), picture);
        env.insert(QStringLiteral("QUORVIX_ENDING"), QString::fromLatin1(ending));
        const ChildTestRun run = runChildTest(QStringLiteral("PreparedCopiesChild.PreparesAPictureAndEnds"), 60000, env);
        ASSERT_TRUE(run.ended) << run.output.toStdString();
        ended << preparedCopyOf(run);
        ASSERT_FALSE(ended.last().isEmpty()) << run.output.toStdString();
        ASSERT_TRUE(QFileInfo::exists(ended.last())) << ending;
        const auto process = [](const QString& copy) { return QFileInfo(QFileInfo(copy).absolutePath()).absolutePath(); };
        ASSERT_NE(process(ended.last()), process(mine)) << "each run prepares in a folder of its own";
    }
    // A copy of an earlier version, in a folder of its own with no lock.
    const QString earlier = ImageUtil::preparedFolder() + QStringLiteral("/a1b2c3/scan_resized.jpg");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(earlier).absolutePath()));
    {
        QFile copy(earlier);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write("jpeg");
    }

    // Another copy of the program starts while this one runs.
    const ChildTestRun start =
        runChildTest(QStringLiteral("PreparedCopiesChild.AnotherCopyStarts"), 60000, parentDataFolderEnvironment());
    ASSERT_TRUE(start.ended && start.exitCode == 0) << start.output.toStdString();

    EXPECT_TRUE(QFileInfo::exists(mine)) << "the running copy's picture was removed under it";
    EXPECT_EQ(QImage(mine).size(), QSize(32, 24));
    for (const QString& copy : ended) {
        EXPECT_FALSE(QFileInfo::exists(copy)) << copy.toStdString();
        const QString owner = QFileInfo(QFileInfo(copy).absolutePath()).absolutePath();
        EXPECT_FALSE(QFileInfo::exists(owner)) << owner.toStdString();
        EXPECT_FALSE(QFileInfo::exists(owner + QStringLiteral(".lock"))) << owner.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(earlier).absolutePath()));

    // This process's own start-up leaves its own copies too.
    auto bloc = std::make_shared<SplashBloC>(std::make_shared<StubUserRepository>(),
                                             std::make_shared<FakeConfigsRepository>(),
                                             std::make_shared<RecordingLogger>());
    bloc->initConfigs();
    EXPECT_TRUE(QFileInfo::exists(mine));
    EXPECT_TRUE(ImageUtil::removePrepared(mine));
}

// Something unexpected (a store that throws) leads to the sign-in page
// instead of leaving the splash on screen.
TEST(SplashBlocTest, AnUnexpectedFailureLeadsToSignIn)
{
    for (const bool storeThrows : {true, false}) {
        auto users = std::make_shared<DeferredUserRepository>();
        users->throwOnStoredToken = storeThrows;
        users->throws = !storeThrows;  // then refreshTokenInfo throws
        users->storedToken = stored(false, false);
        users->refreshSecurityTokenAnswer = true;
        auto logger = std::make_shared<RecordingLogger>();
        auto bloc = std::make_shared<SplashBloC>(users, std::make_shared<FakeConfigsRepository>(), logger);
        bloc->initConfigs();
        ASSERT_TRUE(bloc->initialDataStream().hasValue());
        EXPECT_EQ(bloc->initialDataStream().value().mode, NavigationPageMode::LOGIN);
        EXPECT_EQ(logger->errors.size(), 1);
    }
}

// The result reaches a listener that comes after it, and a controller
// disposed while a refresh runs publishes nothing when it answers.
TEST(SplashBlocTest, LateListenersGetTheResultAndADisposedControllerStaysSilent)
{
    auto users = std::make_shared<DeferredUserRepository>();
    users->storedToken = stored(false, false);
    users->deferRefresh = true;
    auto bloc = std::make_shared<SplashBloC>(users, std::make_shared<FakeConfigsRepository>(),
                                             std::make_shared<RecordingLogger>());
    bloc->initConfigs();
    ASSERT_TRUE(users->pendingRefresh.has_value());
    EXPECT_FALSE(bloc->initialDataStream().hasValue());
    (*users->pendingRefresh)(false);
    std::optional<InitialData> heard;
    auto sub = bloc->initialDataStream().listen([&](const InitialData& d) { heard = d; });
    EXPECT_EQ(heard, InitialData{NavigationPageMode::LOGIN});

    auto disposed = std::make_shared<SplashBloC>(users, std::make_shared<FakeConfigsRepository>(),
                                                 std::make_shared<RecordingLogger>());
    users->pendingRefresh.reset();
    disposed->initConfigs();
    ASSERT_TRUE(users->pendingRefresh.has_value());
    disposed->dispose();
    const auto answer = *users->pendingRefresh;
    disposed.reset();
    answer(true);  // the controller is gone: nothing happens
    SUCCEED();
}
