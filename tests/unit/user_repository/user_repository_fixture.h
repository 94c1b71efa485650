/*
 * Builds the canned service answers and the fixture on which the user repository tests run. A test
 * sets an answer on `api`, calls a wrapper such as login() or changeDomain(), which waits for the
 * callback, and then compares the journal and the stored values. The journaling fakes write into
 * one shared list, so it shows the order of steps across the stores, the REST client and the
 * neighbours. buildRepository() renews the repository and its DAOs while preferences, secure items
 * and database stay, which is how tests imitate a restart.
 */
#pragma once

#include "data/dao/account_records.h"
#include "data/dao/base_dao_impl.h"
#include "data/dao/token_dao_impl.h"
#include "data/dao/user_dao_impl.h"
#include "data/repositories_impl/user_repository_ls_impl.h"
#include "domain/exceptions/unfinished_sign_out.h"
#include "data/secure/secure_store.h"
#include "support/fakes/user_repository_neighbours.h"
#include "support/own_data_folder.h"
#include "support/wait.h"
#include "utils/logger.h"

#include <QFile>

#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The sign-out tests count these reports to see that each failing step was logged.
class CollectingLogger : public Logger {
public:
    QStringList errors;
    void log(const QString&) override {}
    void error(const QString& report) override { errors << report; }
};

// Test tables keep pointers to these constants, so they need to exist for the whole run. Being
// inline, they are one object however many sources include the header.
inline const QString kDomainA = QStringLiteral("domain-a");
inline const QString kDomainB = QStringLiteral("domain-b");

// The refresh token is derived from the access token: "access-1" gives "refresh-access-1". The
// user has neither a name nor a list of domains, so when a stored user has them they must have
// come from the full-user fetch.
inline LoginModel signInAnswer(bool twoFaEnabled, bool authCompleted, const QString& access = QStringLiteral("access-1"))
{
    LoginModel m;
    m.token = Token{access, QStringLiteral("refresh-") + access};
    User user;
    user.id = QStringLiteral("7");
    user.email = QStringLiteral("ana@example.test");
    user.roles = {QStringLiteral("ROLE_EXTENSION_CALL"), QStringLiteral("ROLE_DOMAIN_TEXTING")};
    user.domain = kDomainA;
    user.sipConfig = SipConfigModel{QStringLiteral("1001"), QStringLiteral("sip-pass"), QStringLiteral("1001")};
    m.user = user;
    m.realTimeConfiguration = RealTimeConfiguration{QStringLiteral("https://hub.test/.well-known/mercure"),
                                                    QStringLiteral("hub-token"), {QStringLiteral("messages/a")}};
    m.twoFaEnabled = twoFaEnabled;
    m.authCompleted = authCompleted;
    // Carries an attribute after the cookie itself; the tests expect just the part before the
    // semicolon to be stored.
    m.headers = QHash<QString, QString>{{QStringLiteral("set-cookie"), QStringLiteral("PHPSESSID=abc; path=/")}};
    return m;
}

// Differs from signInAnswer() in role, extension and hub token, so a test can tell which of the
// two answers ended up in the stores. It has no name either, and no headers.
inline LoginModel domainAnswer(const QString& domain, const QString& access = QStringLiteral("access-b"))
{
    LoginModel m;
    m.token = Token{access, QStringLiteral("refresh-") + access};
    User user;
    user.id = QStringLiteral("7");
    user.roles = {QStringLiteral("ROLE_DOMAIN_FAX")};
    user.domain = domain;
    user.sipConfig = SipConfigModel{QStringLiteral("2001"), QStringLiteral("sip-pass-b"), QStringLiteral("2001")};
    m.user = user;
    m.realTimeConfiguration = RealTimeConfiguration{QStringLiteral("https://hub.test/.well-known/mercure"),
                                                    QStringLiteral("hub-token-b"), {QStringLiteral("messages/b")}};
    m.twoFaEnabled = false;
    m.authCompleted = true;
    return m;
}

// Its role, ROLE_USER, is deliberately unlike those of the sign-in answer, which shows whose roles
// are kept. The second-factor flag is set here and missing from signInAnswer(), so a stored true
// proves that the full user was merged in.
inline User fullUser()
{
    User u;
    u.id = QStringLiteral("7");
    u.email = QStringLiteral("ana@example.test");
    u.name = QStringLiteral("Ana");
    u.lastName = QStringLiteral("Ruiz");
    u.roles = {QStringLiteral("ROLE_USER")};
    u.domain = kDomainA;
    u.domainsUsers = {Domain{kDomainA, QStringLiteral("a.pbx"), std::nullopt, std::nullopt, 256, std::nullopt},
                      Domain{kDomainB, QStringLiteral("b.pbx"), std::nullopt, std::nullopt, 256, std::nullopt}};
    u.isGoogleAuthenticatorEnabled = true;
    return u;
}

// The user repository on real token and user stores (secure store and
// preferences in memory), a real cache database in a temporary folder and
// journaling fakes of the REST client and the neighbours.
class UserRepositoryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        api->fullUser = fullUser();
        buildRepository();
    }

    // A new repository over the same stores: what a restart of the program sees.
    void buildRepository()
    {
        // The store comes first because both DAOs and the neighbours receive it as a plain
        // pointer; the fixture's member is what keeps it alive. After this line the earlier DAOs
        // and repository must not be used until they have been replaced below.
        store = std::make_shared<SecureStore>(backend, prefs);
        tokens = std::make_shared<TokenDaoImpl>(store.get(), prefs);
        users = std::make_shared<UserDaoImpl>(store.get(), prefs);
        UserRepositoryLSImpl::Neighbours n;
        n.fcmManager = fcm;
        n.messageRepository = messages;
        n.callRepository = calls;
        n.faxRepository = faxes;
        n.billingRepository = billing;
        n.networkStatus = network;
        n.realTime = realTime;
        // Copied at this point: a test that swaps `db` has to call buildRepository() again before
        // the repository uses the new one.
        n.cacheDatabase = db;
        n.accountRecords = std::make_shared<AccountRecords>(db, prefs);
        // Reads the member at each call, so resetting `sip` takes effect without a rebuild.
        n.sipCallManager = [this] { return sip; };
        n.accessManager = [this] { return access; };
        n.deviceIdentity = [] { return std::optional<DeviceIdentity>(DeviceIdentity{QStringLiteral("device-1"), QStringLiteral("{}")}); };
        n.secureStore = store.get();
        repo = std::make_shared<UserRepositoryLSImpl>(api, tokens, users, logger, std::move(n));
    }

    // T comes first so that callers name just the result type and the callable is deduced. The
    // callback writes to a local, so it has to come before the wait ends. When no answer comes,
    // the expectation fails and an error result is returned in place of an empty optional.
    template <class T, class Call>
    Result<T> await(Call call)
    {
        std::optional<Result<T>> out;
        call([&](Result<T> r) { out = std::move(r); });
        EXPECT_TRUE(waitUntil([&] { return out.has_value(); }));
        return out ? *out : Result<T>::error(QStringLiteral("no answer"));
    }
    // For callbacks that pass a plain bool. A missing answer also returns false, so in tests that
    // expect false it is the expectation in here that exposes the timeout.
    bool awaitBool(const std::function<void(std::function<void(bool)>)>& call)
    {
        std::optional<bool> out;
        call([&](bool b) { out = b; });
        EXPECT_TRUE(waitUntil([&] { return out.has_value(); }));
        return out.value_or(false);
    }

    Result<LoginModel> login() { return await<LoginModel>([&](auto done) { repo->login("ana@example.test", "pw", done); }); }
    Result<LoginModel> twoFactor(bool trust)
    {
        return await<LoginModel>([&](auto done) { repo->twoFactorCheckCode(QStringLiteral("123456"), trust, done); });
    }
    // `normal` set to false is the forced sign-out, which sends no removal of the push token.
    Result<bool> logOut(bool normal = true)
    {
        return await<bool>([&](auto done) { repo->logOut(done, normal); });
    }
    Result<bool> changeDomain(const QString& uuid)
    {
        Domain d;
        d.domainUuid = uuid;
        return await<bool>([&](auto done) { repo->changeDomain(d, done); });
    }

    // Signs in without a second factor and forgets the journal of it.
    void signedIn()
    {
        api->loginAnswer = signInAnswer(false, true);
        // A fatal assertion leaves only this helper, not the test that called it, and it requires
        // a void function.
        ASSERT_TRUE(login().isSuccess());
        journal->clear();
    }

    // Values are bound, one question mark each: three values give "?, ?, ?". Table and column
    // names go into the text because SQL cannot bind them.
    void insertRow(const QString& table, const QString& columns, const QVariantList& values)
    {
        QString marks;
        for (int i = 0; i < values.size(); ++i) marks += i ? QStringLiteral(", ?") : QStringLiteral("?");
        BaseDAO::exec(db->openDataBase(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns, marks), values);
    }
    int rows(const QString& table)
    {
        QSqlQuery q = BaseDAO::exec(db->openDataBase(), QStringLiteral("SELECT COUNT(*) FROM ") + table);
        // -1 means that the count query gave no row, which keeps a failed query apart from an
        // empty table.
        return q.next() ? q.value(0).toInt() : -1;
    }

    // These look straight into the maps behind the fakes, past the DAOs and the repository, so
    // they tell what is really stored and add nothing to the journal.
    bool prefHas(const QString& key) const { return prefs->values.contains(key); }
    QVariant pref(const QString& key) const { return prefs->values.value(key); }
    bool secureHas(const QString& key) const { return backend->items.contains(key); }

    // Sign-out empties the downloads folder: this program's own.
    OwnDataFolder data;
    // Has to stand before the fakes, whose initialisers copy this pointer in the order of
    // declaration.
    Journal journal = std::make_shared<QStringList>();
    std::shared_ptr<JournalPreferences> prefs = std::make_shared<JournalPreferences>(journal);
    std::shared_ptr<JournalSecureBackend> backend = std::make_shared<JournalSecureBackend>(journal);
    std::shared_ptr<SecureStore> store;
    std::shared_ptr<TokenDaoImpl> tokens;
    std::shared_ptr<UserDaoImpl> users;
    std::shared_ptr<ScriptedUserApi> api = std::make_shared<ScriptedUserApi>(journal);
    std::shared_ptr<JournalSipCallManager> sip = std::make_shared<JournalSipCallManager>(journal);
    std::shared_ptr<JournalFcmManager> fcm = std::make_shared<JournalFcmManager>(journal);
    std::shared_ptr<JournalRealTime> realTime = std::make_shared<JournalRealTime>(journal);
    std::shared_ptr<JournalNetworkStatus> network = std::make_shared<JournalNetworkStatus>(journal);
    std::shared_ptr<JournalCallRepository> calls = std::make_shared<JournalCallRepository>(journal);
    std::shared_ptr<JournalMessageRepository> messages = std::make_shared<JournalMessageRepository>(journal);
    std::shared_ptr<JournalFaxRepository> faxes = std::make_shared<JournalFaxRepository>(journal);
    std::shared_ptr<JournalBillingRepository> billing = std::make_shared<JournalBillingRepository>(journal);
    std::shared_ptr<CollectingLogger> logger = std::make_shared<CollectingLogger>();
    // Declared before `db`, which needs its path. Destruction runs the other way round, so the
    // repository and the database go before the folder is deleted.
    QTemporaryDir dir;
    std::shared_ptr<BaseDAOImpl> db = std::make_shared<BaseDAOImpl>(dir.path());
    std::shared_ptr<UserRepositoryLSImpl> repo;
    // The repository does not exist yet when this member is initialised, so it is reached through
    // a function that reads `repo` at the time of the call. This also keeps the two from owning
    // each other.
    std::shared_ptr<JournalAccessManager> access = std::make_shared<JournalAccessManager>(
        journal, [this] { return std::static_pointer_cast<UserRepository>(repo); });
};
