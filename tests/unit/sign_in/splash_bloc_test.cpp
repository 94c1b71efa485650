#include "sign_in_fakes.h"
#include "support/own_data_folder.h"
#include "ui/splash/splash_bloc.h"
#include "utils/document_util.h"
#include "utils/image_util.h"

#include <QFile>
#include <QFileInfo>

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

// No draft and no sending outlives its run: the prepared picture copies the
// last run still held (a draft's, one being sent at quit) go at the next
// start, before anything else is decided.
TEST(SplashBlocTest, ThePreparedCopiesTheLastRunLeftGoAtStart)
{
    OwnDataFolder data;
    QStringList copies;
    for (const char* name : {"IMG_0001.png", "scan.jpeg"}) {
        copies << ImageUtil::temporaryPath(QStringLiteral("/picked/") + QString::fromLatin1(name),
                                           QStringLiteral("_compressed"));
        QFile copy(copies.last());
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write("jpeg");
    }
    auto bloc = std::make_shared<SplashBloC>(std::make_shared<StubUserRepository>(),
                                             std::make_shared<FakeConfigsRepository>(),
                                             std::make_shared<RecordingLogger>());
    bloc->initConfigs();
    for (const QString& copy : copies) EXPECT_FALSE(QFileInfo::exists(copy)) << copy.toStdString();
    EXPECT_FALSE(QFileInfo::exists(DocumentUtil::downloadDirectoryPath() + QStringLiteral("/prepared")));
    ASSERT_TRUE(bloc->initialDataStream().hasValue()) << "the decision goes on";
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
