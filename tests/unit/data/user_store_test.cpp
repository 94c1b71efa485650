/*
 * Exercises the stored user, its domain, SIP account and realtime settings, then the access flags
 * computed from roles, the biometric record and the registry's lifetimes. Writes go through the
 * DAO into fake preferences or, for secrets, through SecureStore into an in-memory backend; the
 * tests read back through StoredUserQueries or look into the fakes directly to see where a value
 * landed. The access tests replace storage with a repository whose answer they choose. Their
 * results are announced on a static controller that outlives a test and replays its last value, so
 * listeners reset their counters after subscribing and cancel before their locals go away.
 */
#include "access/access_manager_impl.h"
#include "access/device_permission_manager_impl.h"
#include "data/converters/json_fields.h"
#include "data/converters/user_converter.h"
#include "data/dao/user_dao_impl.h"
#include "data/repositories_impl/stored_user_queries.h"
#include "data/secure/secure_store.h"
#include "domain/exceptions/type_error.h"
#include "domain/repository/user_repository.h"
#include "local_biometrics_auth/local_biometrics_auth_impl.h"
#include "platform/sip/media_session.h"
#include "support/fakes/fake_preferences.h"
#include "support/fakes/in_memory_secure_store_backend.h"
#include "support/fakes/stub_user_repository.h"
#include "utils/logger.h"
#include "data/dao/base_dao.h"
#include "data/dao/token_dao.h"
#include "support/registry_scope.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Keeps error reports so that tests can count them, and drops ordinary log lines.
class NullLogger : public Logger {
public:
    QStringList errors;
    void log(const QString&) override {}
    void error(const QString& report) override { errors << report; }
};

// Fills the fields that the stored form loses as well as those it keeps: the first domain's
// parent, size 99 and time zone, and the SIP account. With defaults there, a round trip could not
// show the loss. The phone number stays unset to check that absence survives.
User sampleUser()
{
    User user;
    user.id = QStringLiteral("42");
    user.email = QStringLiteral("ana@example.test");
    user.name = QStringLiteral("Ana");
    user.lastName = QStringLiteral("Ruiz");
    user.roles = {QStringLiteral("ROLE_DOMAIN_CALL"), QStringLiteral("ROLE_USER")};
    user.domain = QStringLiteral("d-1");
    user.domainsUsers = {Domain{QStringLiteral("d-1"), QStringLiteral("Main"), QStringLiteral("HQ"),
                                QStringLiteral("parent"), 99, QStringLiteral("UTC")},
                         Domain{QStringLiteral("d-2"), QStringLiteral("Branch"), std::nullopt, std::nullopt, 256, std::nullopt}};
    user.timezone = QStringLiteral("America/New_York");
    user.isGoogleAuthenticatorEnabled = true;
    user.sipConfig = SipConfigModel{QStringLiteral("101"), QStringLiteral("pw"), QStringLiteral("u101")};
    return user;
}

// Declaration order matters: the store is built from the backend and preferences, and the DAO
// takes a plain pointer to the store. Members are destroyed in reverse, so the store outlives the
// fixture's own references to the DAO.
class UserStoreTest : public ::testing::Test {
protected:
    std::shared_ptr<InMemorySecureStoreBackend> backend = std::make_shared<InMemorySecureStoreBackend>();
    std::shared_ptr<FakePreferences> prefs = std::make_shared<FakePreferences>();
    SecureStore store{backend, prefs};
    std::shared_ptr<UserDaoImpl> dao = std::make_shared<UserDaoImpl>(&store, prefs);
    std::shared_ptr<NullLogger> logger = std::make_shared<NullLogger>();
    StoredUserQueries queries{dao, logger};
};

TEST_F(UserStoreTest, UserRoundTripKeepsAllButTheSipAccount)
{
    dao->saveUser(sampleUser());
    const std::optional<User> user = dao->getUser();
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->id, QStringLiteral("42"));
    EXPECT_EQ(user->email, QStringLiteral("ana@example.test"));
    EXPECT_EQ(user->fullName(), QStringLiteral("Ana Ruiz"));
    EXPECT_EQ(user->roles, sampleUser().roles);
    EXPECT_EQ(user->domain, QStringLiteral("d-1"));
    EXPECT_EQ(user->timezone, QStringLiteral("America/New_York"));
    EXPECT_FALSE(user->phoneNumber.has_value());
    EXPECT_TRUE(user->isGoogleAuthenticatorEnabled);
    EXPECT_FALSE(user->sipConfig.has_value());
    ASSERT_EQ(user->domainsUsers.size(), 2);
    // The parent, the size 99 and the time zone set by sampleUser() are not stored, so they come
    // back as unset, 256 and unset.
    EXPECT_EQ(user->domainsUsers[0], (Domain{QStringLiteral("d-1"), QStringLiteral("Main"), QStringLiteral("HQ"),
                                             std::nullopt, 256, std::nullopt}));
    EXPECT_FALSE(user->domainsUsers[1].domainDescription.has_value());
    dao->removeStoredUser();
    EXPECT_FALSE(dao->getUser().has_value());
}

// Absence has a different shape per query: a missing user is an error with a fixed text, a missing
// domain is a success holding no value, a missing SIP account is an empty optional, and the trust
// flag is false.
TEST_F(UserStoreTest, NothingStored)
{
    const Result<User> user = queries.currentUser();
    ASSERT_TRUE(user.isError());
    EXPECT_EQ(user.getError().text(), QStringLiteral("No User"));
    const auto domain = queries.getCurrentDomain();
    ASSERT_TRUE(domain.isSuccess());
    EXPECT_FALSE(domain.value().has_value());
    EXPECT_FALSE(queries.getSIPConfig().has_value());
    EXPECT_FALSE(queries.getTrustDeviceInfo());
}

// Writes the damaged record straight into the preferences, past the DAO, because saveUser() would
// write a complete one. The reader has to tell "damaged" from "signed out": the caller gets the
// TypeError and one report is logged.
TEST_F(UserStoreTest, StoredUserWithoutLastNameIsATypeErrorNotNoUser)
{
    QJsonObject json = UserConverter::userToJsonLocalStorage(sampleUser());
    json.remove(QStringLiteral("lastName"));
    prefs->values.insert(QStringLiteral("user_preferences"), JsonFields::toText(json));
    const Result<User> user = queries.currentUser();
    ASSERT_TRUE(user.isError());
    EXPECT_NE(user.getError().as<TypeError>(), nullptr);
    EXPECT_EQ(logger->errors.size(), 1);
}

TEST_F(UserStoreTest, DomainAndTrustFlag)
{
    // No user is saved in this test, so the domain and the flags are shown to be stored
    // independently of the user record.
    dao->saveCurrentDomain(QStringLiteral("d-9"));
    EXPECT_EQ(queries.getCurrentDomain().value(), QStringLiteral("d-9"));
    dao->saveTrustInDevice(true);
    EXPECT_TRUE(queries.getTrustDeviceInfo());
    dao->markAsLogin();
    EXPECT_TRUE(prefs->values.value(QStringLiteral("login_info")).toBool());
    dao->maskAsLogout();
    EXPECT_FALSE(prefs->values.value(QStringLiteral("login_info")).toBool());
}

// The account is looked for in the preferences as well as read back, since a copy left there would
// go unnoticed by the query alone.
TEST_F(UserStoreTest, SipAccountLivesInTheSecureStore)
{
    const SipConfigModel sip{QStringLiteral("101"), QStringLiteral("secret"), QStringLiteral("u101")};
    EXPECT_TRUE(dao->saveSipConfig(sip));
    EXPECT_FALSE(prefs->contains(QStringLiteral("sip_config")));
    EXPECT_EQ(queries.getSIPConfig(), sip);
    dao->removeConfig();
    EXPECT_FALSE(queries.getSIPConfig().has_value());
    // Checks the backend itself, because an empty query result could also come from an entry that
    // failed to parse.
    EXPECT_FALSE(backend->items.contains(QStringLiteral("sip_config")));
}

// The extension is a number where text is required, and the other members are missing. The query
// turns the failure into "no account" plus one logged report instead of letting an exception reach
// the caller.
TEST_F(UserStoreTest, UnreadableSipAccountIsLoggedAndAbsent)
{
    backend->items.insert(QStringLiteral("sip_config"), QStringLiteral(R"({"extension":101})"));
    EXPECT_FALSE(queries.getSIPConfig().has_value());
    EXPECT_EQ(logger->errors.size(), 1);
}

// Reading is what triggers the move: the first get finds the preferences copy, returns it, places
// it in the secure store and deletes the original.
TEST_F(UserStoreTest, RealTimeConfigurationIsASecretWithItsLegacyCopyMovedOver)
{
    const RealTimeConfiguration config{QStringLiteral("https://hub.example.test/.well-known/mercure"),
                                       QStringLiteral("subscriber-jwt"), {QStringLiteral("t/1"), QStringLiteral("t/2")}};
    // An earlier build kept it in the preferences.
    prefs->values.insert(QStringLiteral("real_time_configurations"),
                         JsonFields::toText(UserConverter::realTimeConfigurationToLocalStorage(config)));
    EXPECT_EQ(dao->getRealTimeConfiguration(), config);
    EXPECT_FALSE(prefs->contains(QStringLiteral("real_time_configurations")));
    // Equality of the returned value would not show where it now lives, so the backend is searched
    // for the token.
    EXPECT_TRUE(backend->items.value(QStringLiteral("real_time_configurations")).contains(QStringLiteral("subscriber-jwt")));

    // A later save must not bring the preferences copy back, and removal must clear the backend
    // entry too.
    dao->saveRealTimeConfiguration(config);
    EXPECT_FALSE(prefs->contains(QStringLiteral("real_time_configurations")));
    dao->removeRealTimeConfiguration();
    EXPECT_FALSE(dao->getRealTimeConfiguration().has_value());
    EXPECT_FALSE(backend->items.contains(QStringLiteral("real_time_configurations")));
}

// The local form holds the topics as a string containing JSON, so one topic a becomes the text
// ["a"]. A real array in that place is rejected with a TypeError, so the writer and reader must
// change together.
TEST(UserConverterTest, RealTimeLocalFormKeepsTopicsAsJsonText)
{
    const RealTimeConfiguration config{QStringLiteral("hub"), QStringLiteral("tok"), {QStringLiteral("a")}};
    const QJsonObject json = UserConverter::realTimeConfigurationToLocalStorage(config);
    EXPECT_EQ(json.value(QStringLiteral("topics")).toString(), QStringLiteral("[\"a\"]"));
    EXPECT_EQ(UserConverter::realTimeConfigurationFromLocalStorage(json), config);
    EXPECT_THROW(UserConverter::realTimeConfigurationFromLocalStorage(
                     QJsonObject{{QStringLiteral("token"), QStringLiteral("t")},
                                 {QStringLiteral("mercure_hub"), QStringLiteral("h")},
                                 {QStringLiteral("topics"), QJsonArray{QStringLiteral("a")}}}),
                 TypeError);
}

// Access flags --------------------------------------------------------------------

class FakeUserRepository : public StubUserRepository {
public:
    // An unset answer stands for a signed-out user and produces the "No User" error.
    std::optional<Result<User>> answer;
    bool fail = false;
    // The fail switch is checked first, so it throws even when a user has been set.
    Result<User> currentUser() override
    {
        if (fail) throw std::runtime_error("repository down");
        return answer ? *answer : Result<User>::error(QStringLiteral("No User"));
    }

    void setRoles(QStringList roles)
    {
        User user;
        user.roles = std::move(roles);
        answer = Result<User>::success(user);
    }
};

// The tables and flagsOf() fill this by position, so changing the field order silently changes
// what they mean; all fields are bool and the compiler would not object.
struct Flags {
    bool call, texting, fax, callBlock, voicemail, admin, removeTexting;
    bool operator==(const Flags&) const = default;
};

// Must list the getters in the same order as the fields of Flags.
Flags flagsOf(const AccessManager& m)
{
    return {m.hasCallAccess(),      m.hasTextingAccess(), m.hasFaxAccess(),    m.hasCallBlockAccess(),
            m.hasVoicemailAccess(), m.isAdmin(),          m.canRemoveTexting()};
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Flags.
// The flags print as digits in field order: kAll shows as 1111111, and call access alone as
// 1000000.
void PrintTo(const Flags& f, std::ostream* os)
{
    *os << f.call << f.texting << f.fax << f.callBlock << f.voicemail << f.admin << f.removeTexting;
}

struct RoleCase {
    const char* name;
    QStringList roles;
    Flags flags;
};

// Prints the case name in place of a dump of the whole struct.
void PrintTo(const RoleCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr Flags kAll{true, true, true, true, true, true, true};
constexpr Flags kNone{false, false, false, false, false, false, false};

// The manager receives a function that reads repo through this, so repo is declared first and is
// still alive while the manager exists.
class AccessFlagsTest : public ::testing::TestWithParam<RoleCase> {
protected:
    std::shared_ptr<FakeUserRepository> repo = std::make_shared<FakeUserRepository>();
    AccessManagerImpl manager{[this] { return std::static_pointer_cast<UserRepository>(repo); }};
};

// The listener adds the published value, so a total of 1 means that true was announced once. This
// holds for users without any access too: the event says that the flags were computed, not that
// something was granted.
TEST_P(AccessFlagsTest, RolesGrantTheirSubtree)
{
    repo->setRoles(GetParam().roles);
    int published = 0;
    Subscription sub = AccessManager::determinateAccessController().listen([&](const bool& v) { published += v; });
    published = 0;  // the replayed value of an earlier computation
    manager.determinateAppAccess();
    EXPECT_EQ(flagsOf(manager), GetParam().flags);
    EXPECT_EQ(published, 1);
    // The controller is static and the callback refers to a local counter, so the subscription
    // must end before the test returns.
    sub.cancel();
}

// Role names match in either case but are not trimmed: "role_domain_admin" grants everything,
// while " ROLE_ADMIN" with its leading space grants nothing. Several roles add up, as texting plus
// fax shows. The worker role gives all but admin, and billing gives admin alone. The case names
// become part of test names, so they are limited to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Roles, AccessFlagsTest,
    ::testing::Values(
        RoleCase{"superAdmin", {QStringLiteral("ROLE_SUPER_ADMIN")}, kAll},
        RoleCase{"admin", {QStringLiteral("ROLE_ADMIN")}, kAll},
        RoleCase{"domainAdminLower", {QStringLiteral("role_domain_admin")}, kAll},
        RoleCase{"workerLower", {QStringLiteral("role_worker_full")}, {true, true, true, true, true, false, true}},
        RoleCase{"billing", {QStringLiteral("ROLE_DOMAIN_BILLING")}, {false, false, false, false, false, true, false}},
        RoleCase{"extensionCall", {QStringLiteral("ROLE_EXTENSION_CALL")}, {true, false, false, false, false, false, false}},
        RoleCase{"textingAndFax",
                 {QStringLiteral("ROLE_DOMAIN_TEXTING"), QStringLiteral("Role_Domain_Fax")},
                 {false, true, true, false, false, false, false}},
        RoleCase{"callBlock", {QStringLiteral("ROLE_DOMAIN_CALLBLOCK")}, {false, false, false, true, false, false, false}},
        RoleCase{"voicemail", {QStringLiteral("ROLE_DOMAIN_VOICEMAIL")}, {false, false, false, false, true, false, false}},
        RoleCase{"removeTexting", {QStringLiteral("ROLE_REMOVE_TEXTING")}, {false, false, false, false, false, false, true}},
        RoleCase{"contactOnly", {QStringLiteral("ROLE_DOMAIN_CONTACT"), QStringLiteral("ROLE_USER")}, kNone},
        RoleCase{"unknown", {QStringLiteral("ROLE_PLUMBER"), QStringLiteral(" ROLE_ADMIN")}, kNone},
        RoleCase{"none", {}, kNone}),
    [](const auto& info) { return std::string(info.param.name); });

// Starts from a full set of flags, since a manager that never had access would pass without
// clearing anything. The signed-out answer is an error result rather than an exception, and it
// still announces completion.
TEST(AccessManagerTest, NoUserClearsEverythingAndStillPublishes)
{
    auto repo = std::make_shared<FakeUserRepository>();
    AccessManagerImpl manager([repo] { return std::static_pointer_cast<UserRepository>(repo); });
    repo->setRoles({QStringLiteral("ROLE_ADMIN")});
    manager.determinateAppAccess();
    EXPECT_EQ(flagsOf(manager), kAll);

    repo->answer.reset();  // signed out: "No User"
    int published = 0;
    Subscription sub = AccessManager::determinateAccessController().listen([&](const bool&) { ++published; });
    // Discards the value replayed from the first computation, which would otherwise be counted.
    published = 0;
    manager.determinateAppAccess();
    EXPECT_EQ(flagsOf(manager), kNone);
    EXPECT_EQ(published, 1);
    sub.cancel();
}

// Each computation replaces the earlier flags instead of adding to them: fax and call followed by
// call alone must leave call alone.
TEST(AccessManagerTest, LostRoleIsClearedOnRecompute)
{
    auto repo = std::make_shared<FakeUserRepository>();
    AccessManagerImpl manager([repo] { return std::static_pointer_cast<UserRepository>(repo); });
    repo->setRoles({QStringLiteral("ROLE_DOMAIN_FAX"), QStringLiteral("ROLE_DOMAIN_CALL")});
    manager.determinateAppAccess();
    repo->setRoles({QStringLiteral("ROLE_DOMAIN_CALL")});
    manager.determinateAppAccess();
    EXPECT_EQ(flagsOf(manager), (Flags{true, false, false, false, false, false, false}));
}

// Unlike the "No User" result, an exception from the repository ends the computation without an
// announcement. The earlier admin flags are still cleared, so a failure does not leave old access
// in force, but a listener waiting for completion hears nothing.
TEST(AccessManagerTest, FailingRepositoryEndsSilentlyWithoutPublishing)
{
    auto repo = std::make_shared<FakeUserRepository>();
    AccessManagerImpl manager([repo] { return std::static_pointer_cast<UserRepository>(repo); });
    repo->setRoles({QStringLiteral("ROLE_ADMIN")});
    manager.determinateAppAccess();
    repo->fail = true;
    int published = 0;
    Subscription sub = AccessManager::determinateAccessController().listen([&](const bool&) { ++published; });
    published = 0;
    EXPECT_NO_THROW(manager.determinateAppAccess());
    EXPECT_EQ(flagsOf(manager), kNone);
    EXPECT_EQ(published, 0);
    sub.cancel();
}

// Permission counts as granted at once, and the manager reports no denial afterwards.
TEST(AccessManagerTest, DesktopGrantsDevicePermissions)
{
    DevicePermissionManagerImpl permissions;
    EXPECT_TRUE(permissions.requestPermission());
    EXPECT_FALSE(permissions.isDeniedPermission());
}

// Biometric record ----------------------------------------------------------------

TEST_F(UserStoreTest, BiometricRecordIsRandomSurvivesSignOutAndIsRemoved)
{
    // Biometrics being unavailable is an ordinary answer here: authentication returns false and
    // nothing is logged. Saving a record does not depend on availability.
    LocalBiometricsAuthImpl biometrics(logger, dao, &store, prefs);
    EXPECT_FALSE(biometrics.isAvailable());
    EXPECT_FALSE(biometrics.authenticate(QStringLiteral("Use for register login method")));
    EXPECT_TRUE(logger->errors.isEmpty());

    // Without a stored user the record is still written, with empty ids.
    const auto anonymous = biometrics.saveBiometricAuthMethod();
    EXPECT_EQ(anonymous.value(QStringLiteral("id")), QString());
    EXPECT_EQ(anonymous.value(QStringLiteral("user")), QString());

    dao->saveUser(sampleUser());
    const auto record = biometrics.saveBiometricAuthMethod();
    EXPECT_EQ(record.value(QStringLiteral("id")), QStringLiteral("42"));
    EXPECT_EQ(record.value(QStringLiteral("user")), QStringLiteral("ana@example.test"));
    // The token is 64 characters long and differs between two saves, so it is made anew rather
    // than derived from a fixed value.
    EXPECT_EQ(record.value(QStringLiteral("token")).size(), 64);
    EXPECT_NE(record.value(QStringLiteral("token")), anonymous.value(QStringLiteral("token")));
    // Parses the backend entry itself to show that the returned token is the one that was stored.
    const QJsonObject stored =
        QJsonDocument::fromJson(backend->items.value(QStringLiteral("BiometricInfoStorageKey")).toUtf8()).object();
    EXPECT_EQ(stored.value(QStringLiteral("token")).toString(), record.value(QStringLiteral("token")));

    // Clearing the secure store leaves this entry in place; it goes away through
    // removeBiometricAuthMethod().
    store.clearAll();
    EXPECT_TRUE(backend->items.contains(QStringLiteral("BiometricInfoStorageKey")));

    // Removal has to cover a leftover in the preferences as well as the secure entry. Repeating it
    // with nothing left still reports success.
    prefs->values.insert(QStringLiteral("BiometricInfoStorageKey"), QStringLiteral("legacy"));
    EXPECT_TRUE(biometrics.removeBiometricAuthMethod());
    EXPECT_FALSE(backend->items.contains(QStringLiteral("BiometricInfoStorageKey")));
    EXPECT_FALSE(prefs->contains(QStringLiteral("BiometricInfoStorageKey")));
    EXPECT_TRUE(biometrics.removeBiometricAuthMethod());
}

// With the backend switched off, the save must throw, so the caller does not take an unsaved
// record for a stored one.
TEST_F(UserStoreTest, BiometricRecordRefusedByTheSecureStoreIsAnError)
{
    LocalBiometricsAuthImpl biometrics(logger, dao, &store, prefs);
    backend->available = false;
    EXPECT_THROW(biometrics.saveBiometricAuthMethod(), std::runtime_error);
    EXPECT_FALSE(backend->items.contains(QStringLiteral("BiometricInfoStorageKey")));
}

}  // namespace

namespace {

// Two lookups that give equal pointers show a shared instance. UserConverter is the exception: it
// is created anew for each request, which suits a type used through static functions.
TEST(RegistryEntriesTest, StoresAndAccessServicesResolveAsSingletons)
{
    RegistryScope scope(true);
    Injector& i = scope.injector();
    EXPECT_EQ(i.getDependency<TokenDao>(), i.getDependency<TokenDao>());
    EXPECT_EQ(i.getDependency<UserDao>(), i.getDependency<UserDao>());
    EXPECT_EQ(i.getDependency<BaseDAO>(), i.getDependency<BaseDAO>());
    EXPECT_EQ(i.getDependency<AccessManager>(), i.getDependency<AccessManager>());
    EXPECT_EQ(i.getDependency<DevicePermissionManager>(), i.getDependency<DevicePermissionManager>());
    EXPECT_EQ(i.getDependency<LocalBiometricsAuth>(), i.getDependency<LocalBiometricsAuth>());
    EXPECT_NE(i.getDependency<UserConverter>(), i.getDependency<UserConverter>());
    EXPECT_EQ(i.getDependency<MediaSessionFactory>(), i.getDependency<MediaSessionFactory>());
    // All flags start false.
    EXPECT_FALSE(i.getDependency<AccessManager>()->hasCallAccess());
    EXPECT_FALSE(i.getDependency<AccessManager>()->isAdmin());
}

}  // namespace
