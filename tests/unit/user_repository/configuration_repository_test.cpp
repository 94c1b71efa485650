/*
 * Runs the configuration DAO and the configuration repository over an in-memory preference store,
 * with a settings API that answers on command and neighbours that write their calls into a
 * journal. The first part takes the DAO alone, one table row per preference key. The repository
 * tests then use the real DAO on the same `prefs`, so a value planted in the store shows up
 * through the repository and a value set there can be looked up in the store. The last part
 * compares version strings by table, then follows the update check through verify(), which counts
 * on the API fake answering inside the call.
 */
#include "data/api/settings_api.h"
#include "data/dao/base_dao_impl.h"
#include "data/dao/call_dao.h"
#include "data/dao/configuration_dao_impl.h"
#include "data/repositories_impl/configuration_repository_impl.h"
#include "domain/exceptions/socket_exception.h"
#include "res/strings/custom_localizations_delegate.h"
#include "support/fakes/user_repository_neighbours.h"
#include "utils/logger.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Keeps the error reports and drops ordinary log lines, so a test can count failures without being
// disturbed by other logging.
class ErrorLogger : public Logger {
public:
    QStringList errors;
    void log(const QString&) override {}
    void error(const QString& report) override { errors << report; }
};

// Preference reads ---------------------------------------------------------------------

struct KeyCase {
    const char* key;
    // The getters share one signature, which lets a single table row name the one it reads and the
    // test call it through this pointer.
    bool (ConfigurationDao::*read)();
    bool absent;          // answered when never written
    bool storedOnRead;    // a first read writes that value
    // Kept apart from `absent` because the two can differ: notification_sms answers true when
    // missing but false when the read fails.
    bool onReadError;     // answered when the store cannot be read
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyCase. A failing row is then printed by its key instead of as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.key; }

class ConfigurationDaoKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ConfigurationDaoKeyTest, DefaultsAndReadErrors)
{
    const KeyCase& c = GetParam();
    auto prefs = std::make_shared<FakePreferences>();
    auto logger = std::make_shared<ErrorLogger>();
    ConfigurationDaoImpl dao(logger, prefs);

    // Has to be the first access to the store: it is the one read that finds the key missing, and
    // the two checks below look at what that read left behind.
    EXPECT_EQ((dao.*c.read)(), c.absent);
    EXPECT_EQ(prefs->values.contains(c.key), c.storedOnRead);
    if (c.storedOnRead) {
        EXPECT_EQ(prefs->values.value(c.key).toBool(), c.absent);
    }

    // Stores the opposite of the default, so a getter that ignored the store would fail. For
    // sip_call the default is false, true is planted and true must come back.
    prefs->values.insert(c.key, !c.absent);
    EXPECT_EQ((dao.*c.read)(), !c.absent);

    // The opposite value is still stored here. For disa_call that is false, so the expected true
    // can only be the answer for a failed read.
    prefs->failReads = true;
    EXPECT_EQ((dao.*c.read)(), c.onReadError);
    // The count covers the three reads together: neither the missing key nor the normal read may
    // report an error, and the failing read reports one. For notification_sms, whose error answer
    // equals the stored false, this is what tells the two apart.
    EXPECT_EQ(logger->errors.size(), 1);
}

// The key doubles as the test name, so a new key must be unique and consist of letters, digits and
// underscores, the characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(
    Keys, ConfigurationDaoKeyTest,
    ::testing::Values(KeyCase{"disa_call", &ConfigurationDao::getDISACallConfig, true, false, true},
                      KeyCase{"sip_call", &ConfigurationDao::getSIPCallConfig, false, false, false},
                      KeyCase{"no_disturb", &ConfigurationDao::getNoDisturbValue, false, true, false},
                      KeyCase{"notification_sms", &ConfigurationDao::getNotificationSMS, true, true, false},
                      KeyCase{"play_confirmation", &ConfigurationDao::getPlayConfirmationValue, false, false, false},
                      KeyCase{"real_dnd", &ConfigurationDao::getRealDND, false, false, false},
                      KeyCase{"new_installation", &ConfigurationDao::isNewInstallation, true, false, true}),
    [](const auto& info) { return std::string(info.param.key); });

TEST(ConfigurationDaoTest, WritesAnswerWhetherTheStoreTookThem)
{
    auto prefs = std::make_shared<FakePreferences>();
    ConfigurationDaoImpl dao(std::make_shared<ErrorLogger>(), prefs);
    // A missing new_installation reads as true, so finishing the first configuration has to store
    // an explicit false.
    EXPECT_TRUE(dao.setFirstConfigurationFinish());
    EXPECT_FALSE(prefs->values.value("new_installation").toBool());
    prefs->failWrites = true;
    EXPECT_FALSE(dao.setSIPCall(true));
}

// Repository --------------------------------------------------------------------------

class CountingCallDao : public CallDao {
public:
    // Ids in the order they came; the test compares the whole list, so a contact registered twice
    // would show.
    QStringList actions;
    bool registerContactAction(const QString& id) override
    {
        actions << id;
        return true;
    }
};

// Answers before getMinAppVersion() returns, which lets verify() look at the result without
// waiting. The request is counted before the outcome is chosen, so failed requests count too.
class ScriptedSettingsApi : public SettingsApi {
public:
    int requests = 0;
    // Higher than the 3.2.1 the update tests pass in, so an update is required unless a test
    // changes it. It must hold a value whenever `failure` is empty.
    std::optional<QString> minimum = QStringLiteral("3.3.0");
    // Takes precedence over `minimum` while it is set; resetting it brings the normal answer back.
    std::optional<AppError> failure;
    void getMinAppVersion(std::function<void(QString)> answer, OnFailure failed) override
    {
        ++requests;
        if (failure) failed(*failure);
        else answer(*minimum);
    }
};

class ConfigurationRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so no test goes on without
        // its database folder.
        ASSERT_TRUE(dir.isValid());
        // The call repository and the SIP manager are handed over as functions that read the
        // fixture's members when called. A test can therefore reset `calls` or `sip` after this
        // point and the repository sees null. The other neighbours are passed as pointers here, so
        // swapping those members later would not reach it.
        repo = std::make_shared<ConfigurationRepositoryImpl>(
            std::make_shared<ConfigurationDaoImpl>(logger, prefs), callDao, db, api, logger, network,
            [this] { return std::static_pointer_cast<CallRepository>(calls); },
            [this] { return std::static_pointer_cast<SipCallManager>(sip); });
    }

    // The callback writes to a local, so the answer has to arrive before verifyAppUpdate()
    // returns. If it does not, the expectation fails and an error result stands in, so that
    // callers never read an empty optional.
    Result<bool> verify(const QString& version)
    {
        std::optional<Result<bool>> out;
        repo->verifyAppUpdate(version, [&](Result<bool> r) { out = std::move(r); });
        EXPECT_TRUE(out.has_value());
        return out ? *out : Result<bool>::error(QStringLiteral("no answer"));
    }

    // Members are initialised in the order of declaration: the journal has to precede the fakes
    // that receive it, and `dir` has to precede `db`, which takes its path.
    Journal journal = std::make_shared<QStringList>();
    std::shared_ptr<FakePreferences> prefs = std::make_shared<FakePreferences>();
    std::shared_ptr<ErrorLogger> logger = std::make_shared<ErrorLogger>();
    std::shared_ptr<CountingCallDao> callDao = std::make_shared<CountingCallDao>();
    QTemporaryDir dir;
    std::shared_ptr<BaseDAOImpl> db = std::make_shared<BaseDAOImpl>(dir.path());
    std::shared_ptr<ScriptedSettingsApi> api = std::make_shared<ScriptedSettingsApi>();
    std::shared_ptr<JournalNetworkStatus> network = std::make_shared<JournalNetworkStatus>(journal);
    std::shared_ptr<JournalCallRepository> calls = std::make_shared<JournalCallRepository>(journal);
    std::shared_ptr<JournalSipCallManager> sip = std::make_shared<JournalSipCallManager>(journal);
    std::shared_ptr<ConfigurationRepositoryImpl> repo;
};

struct ModeCase {
    // An empty optional means the key is not written at all, which is different from a stored
    // false: a missing disa_call counts as on, a missing sip_call as off.
    std::optional<bool> disa, sip;
    int mode;
};

TEST_F(ConfigurationRepositoryTest, CallModeFromTheTwoSwitches)
{
    // Mode 2 is cellular, 1 is VoIP and 0 is neither. In the last row disa_call is stored as false
    // and sip_call is missing, which reads as false, so the mode is 0.
    const ModeCase cases[] = {
        {std::nullopt, std::nullopt, 2},  // never stored: cellular
        {false, true, 1},
        {true, true, 2},                  // cellular wins
        {false, false, 0},
        {false, std::nullopt, 0},
    };
    for (const ModeCase& c : cases) {
        // Without this a row that leaves a switch unset would read the value of the row before it.
        prefs->values.clear();
        if (c.disa) prefs->values.insert("disa_call", *c.disa);
        if (c.sip) prefs->values.insert("sip_call", *c.sip);
        EXPECT_EQ(repo->getCallMode(), c.mode);
    }
}

TEST_F(ConfigurationRepositoryTest, LoadCallModeReachesTheLatestListenerOnly)
{
    repo->loadCallMode();  // no listener: nothing happens
    QList<int> first, second;
    repo->setCallModeListener([&](int m) { first << m; });
    repo->setCallModeListener([&](int m) { second << m; });
    // The two setters must not notify by themselves: the listener ends up with exactly one entry,
    // the 1 sent by loadCallMode() for VoIP on and cellular off.
    repo->setSIPCallConfig(true);
    repo->setDISACallConfig(false);
    repo->loadCallMode();
    EXPECT_TRUE(first.isEmpty());
    EXPECT_EQ(second, QList<int>{1});
}

TEST_F(ConfigurationRepositoryTest, FirstRunSettings)
{
    EXPECT_TRUE(repo->initialInstallation());
    // The read itself writes the default, so it has to come before the look into the store below.
    // The same goes for the no_disturb pair.
    EXPECT_TRUE(repo->getNotificationSMS());
    EXPECT_TRUE(prefs->values.value("notification_sms").toBool());
    EXPECT_FALSE(repo->getNoDisturb());
    EXPECT_TRUE(prefs->values.contains("no_disturb"));
    repo->setFinishInitialConfiguration();
    EXPECT_FALSE(repo->initialInstallation());
    // From here on writes are refused, and the setters differ in how they say so: finishing the
    // configuration throws, while the play-confirmation setter answers false. The cellular setup
    // still answers true.
    prefs->failWrites = true;
    EXPECT_THROW(repo->setFinishInitialConfiguration(), std::exception);
    EXPECT_FALSE(repo->setPlayConfirmation(true));
    EXPECT_TRUE(repo->setCallCellularSetup().value());
}

TEST_F(ConfigurationRepositoryTest, TurningDoNotDisturbOffInVoipModeRegistersWhenNotRegistered)
{
    // Both keys are needed for VoIP mode, since a missing disa_call would read as true and
    // cellular would win.
    prefs->values.insert("sip_call", true);
    prefs->values.insert("disa_call", false);
    EXPECT_TRUE(repo->setNoDisturb(true));
    EXPECT_TRUE(journal->isEmpty());
    // The answer is the state now in force, hence false for switching off. Only this direction
    // registers; switching on above left the journal empty.
    EXPECT_FALSE(repo->setNoDisturb(false));
    EXPECT_EQ(*journal, QStringList{"sip.register"});
    sip->registered = true;
    journal->clear();
    repo->setNoDisturb(false);
    EXPECT_TRUE(journal->isEmpty());
}

TEST_F(ConfigurationRepositoryTest, DoNotDisturbInCellularModeRefreshesTheOwnExtension)
{
    // No switch is stored, so the mode is cellular by default. The same call is made twice, and
    // the number set in between is what makes the second one ask for the extension.
    repo->setNoDisturb(true);
    EXPECT_TRUE(journal->isEmpty());  // no verified number stored
    calls->sim = SimPhoneNumber{QStringLiteral("+13055550100"), true};
    repo->setNoDisturb(true);
    EXPECT_EQ(*journal, QStringList{"calls.myExtension"});
}

TEST_F(ConfigurationRepositoryTest, DoNotDisturbWithoutCallSideOrCallManagerIsStillStored)
{
    calls.reset();
    sip.reset();
    prefs->values.insert("sip_call", true);
    EXPECT_TRUE(repo->setNoDisturb(true));   // cellular on (never stored): no call side to ask
    EXPECT_FALSE(repo->setNoDisturb(false));  // VoIP on: no call manager to register
    EXPECT_FALSE(prefs->values.value("no_disturb").toBool());
}

TEST_F(ConfigurationRepositoryTest, DoNotDisturbThatCannotBeStoredFallsBack)
{
    prefs->failWrites = true;
    // Asked for true, it answers false because the value could not be stored. The failure shows in
    // the log rather than as an exception.
    EXPECT_FALSE(repo->setNoDisturb(true));
    EXPECT_FALSE(logger->errors.isEmpty());
}

TEST_F(ConfigurationRepositoryTest, ContactUseAndCacheRemoval)
{
    repo->saveContactAction(QStringLiteral("contact-1"));
    EXPECT_EQ(callDao->actions, QStringList{"contact-1"});
    db->openDataBase();
    // Proves that there is a file to remove; otherwise the last check would pass without
    // removeDB() doing its work.
    ASSERT_TRUE(QFile::exists(db->databasePath()));
    EXPECT_TRUE(repo->removeDB());
    EXPECT_FALSE(QFile::exists(db->databasePath()));
}

// Required update ---------------------------------------------------------------------

struct VersionCase {
    const char* current;
    const char* minimum;
    bool updateRequired;
};

void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.current << " vs " << c.minimum; }

class VersionComparisonTest : public ::testing::TestWithParam<VersionCase> {};

// isBelow() is static, so the table runs without a repository, preferences or network.
TEST_P(VersionComparisonTest, ComponentByComponent)
{
    const VersionCase& c = GetParam();
    EXPECT_EQ(ConfigurationRepositoryImpl::isBelow(QString::fromUtf8(c.current), QString::fromUtf8(c.minimum)),
              c.updateRequired);
}

INSTANTIATE_TEST_SUITE_P(Versions, VersionComparisonTest,
                         ::testing::Values(VersionCase{"3.2.1", "3.3.0", true},
                                           // Joined digits would make 1912 ≥ 1100 and let it through.
                                           VersionCase{"1.9.12", "1.10.0", true},
                                           VersionCase{"1.10.0", "1.9.12", false},
                                           VersionCase{"3.3.0", "3.3.0", false},
                                           VersionCase{"3.3", "3.3.0", false},
                                           VersionCase{"3.3", "3.3.1", true},
                                           VersionCase{"10.0.0", "9.99.99", false},
                                           VersionCase{"2.0.0", "2.x", false},
                                           VersionCase{"2.0.0", "", false},
                                           VersionCase{"dev", "1.0.0", false},
                                           VersionCase{"1..2", "1.0.3", false},
                                           VersionCase{"1.-2", "1.0", false},
                                           VersionCase{" 3.2.1 ", "3.3.0", true},
                                           VersionCase{"99999999999999999999", "1", false}));

TEST_F(ConfigurationRepositoryTest, UpdateCheckAsksOncePerRun)
{
    EXPECT_TRUE(verify(QStringLiteral("3.2.1")).value());
    // Same version and same minimum, yet the answer is now false: once the check has been
    // answered, later calls in the run neither ask again nor report the update again.
    EXPECT_FALSE(verify(QStringLiteral("3.2.1")).value());
    EXPECT_EQ(api->requests, 1);
}

TEST_F(ConfigurationRepositoryTest, OfflineCheckAsksAgainOnceOnline)
{
    // Being offline must not use up the one check of the run: the answer is false with no request
    // sent, and the next call with a network still asks.
    network->status = NetworkStatus::none;
    EXPECT_FALSE(verify(QStringLiteral("3.2.1")).value());
    EXPECT_EQ(api->requests, 0);
    network->status = NetworkStatus::ethernet;
    EXPECT_TRUE(verify(QStringLiteral("3.2.1")).value());
    EXPECT_EQ(api->requests, 1);
}

TEST_F(ConfigurationRepositoryTest, FailedCheckIsAnErrorAndIsTriedAgain)
{
    // A socket error is shown as the localized no-network text, whereas another error keeps its
    // own text, as "server down" does below.
    api->failure = AppError::of(SocketException(QStringLiteral("Failed host lookup: 'api.test'")));
    const Result<bool> offline = verify(QStringLiteral("3.2.1"));
    ASSERT_TRUE(offline.isError());
    EXPECT_EQ(offline.getError().text(), CustomLocalizationsDelegate::stringsBase->notNetworkConnect());
    api->failure = AppError(QStringLiteral("server down"));
    EXPECT_EQ(verify(QStringLiteral("3.2.1")).getError().text(), QStringLiteral("server down"));
    api->failure.reset();
    EXPECT_TRUE(verify(QStringLiteral("3.2.1")).value());
    // Two failures and one success make three requests, so a failed check does not count as the
    // one check of the run.
    EXPECT_EQ(api->requests, 3);
}

} // namespace
