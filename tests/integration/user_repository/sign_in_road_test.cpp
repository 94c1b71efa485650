#include "data/api/base_api.h"
#include "data/api/call_api_impl.h"
#include "data/api/user_api_impl.h"
#include "data/api/voice_mail_api_impl.h"
#include "data/dao/account_records.h"
#include "data/dao/base_dao_impl.h"
#include "data/dao/call_dao_impl.h"
#include "data/dao/token_dao_impl.h"
#include "data/dao/user_dao_impl.h"
#include "data/global_status/global_status.h"
#include "data/network/network_handler.h"
#include "data/repositories_impl/call_repository_ls_impl.h"
#include "data/repositories_impl/user_repository_ls_impl.h"
#include "data/secure/secure_store.h"
#include "di/service_settings.h"
#include "support/fakes/user_repository_neighbours.h"
#include "support/own_data_folder.h"
#include "support/wait.h"
#include "utils/document_util.h"
#include "utils/logger.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

const QString kMultiEmail = QStringLiteral("multi@quorvix.test");
const QString kMultiPassword = QStringLiteral("Multi-Passw0rd");
const QString kMultiCode = QStringLiteral("135790");
const QString kDemoEmail = QStringLiteral("demo@quorvix.test");
const QString kDemoPassword = QStringLiteral("Demo-Passw0rd");
const QString kAcme = QStringLiteral("7d0b1f3e-0c55-4c1e-9a43-2b7a1f0f5a01");
const QString kAcmeWest = QStringLiteral("a3c2e0d4-4b9a-4f5e-8f1d-6c3b2a1e0f02");
// fixture_calls.json: a recorded call of Acme that no other test plays, the
// code every number gets, and Acme's first business number.
const QString kAcmeRecording = QStringLiteral("g0000014-0000-4000-8000-000000000014");
const QString kVerificationCode = QStringLiteral("246810");
const QString kAcmeMainLine = QStringLiteral("3055550100");

class QuietLogger : public Logger {
public:
    void log(const QString&) override {}
    void error(const QString& report) override { errors << report; }
    QStringList errors;
};

// One run of the program: the REST stack and the user repository over the
// computer's stores, which outlive it (the secure store's items and the
// preferences), and the cache database file.
struct ProgramRun {
    std::shared_ptr<SecureStore> store;
    std::shared_ptr<TokenDaoImpl> tokens;
    std::shared_ptr<UserDaoImpl> users;
    std::shared_ptr<NetworkHandler> network;
    std::shared_ptr<BaseApi> baseApi;
    std::shared_ptr<UserAPIImpl> api;
    std::shared_ptr<BaseDAOImpl> db;
    std::shared_ptr<CallDaoImpl> callDao;
    std::shared_ptr<CallRepositoryLSImpl> calls;
    std::shared_ptr<UserRepositoryLSImpl> repo;
    std::shared_ptr<JournalAccessManager> access;
};

// The whole sign-in road against the local test service: second factor,
// restart and resume, domain change with the roles of each domain,
// sign-out, and the next account on the same computer.
class SignInRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString config = qEnvironmentVariable("QUORVIX_TEST_SERVICE_CONFIG");
        serviceUrl = qEnvironmentVariable("QUORVIX_TEST_SERVICE_URL");
        ASSERT_FALSE(config.isEmpty() || serviceUrl.isEmpty())
            << "run through scripts/test (tests/peers/with-peers starts the local test service)";
        QString error;
        settings = ServiceSettings::withOverride(ServiceSettings::fromBuild(), config, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        tls = settings.sslConfiguration();
        ASSERT_TRUE(dir.isValid());
        // A fresh computer per test: a device trusted here trusts nothing elsewhere.
        device = QUuid::createUuid().toString(QUuid::Id128);
    }

    // Starts the program (again).
    ProgramRun& start()
    {
        run = std::make_unique<ProgramRun>();
        ProgramRun& r = *run;
        r.store = std::make_shared<SecureStore>(backend, prefs);
        r.tokens = std::make_shared<TokenDaoImpl>(r.store.get(), prefs);
        r.users = std::make_shared<UserDaoImpl>(r.store.get(), prefs);
        r.network = std::make_shared<NetworkHandler>(r.tokens, logger, settings.apiBaseUrl, tls);
        const QString id = device;
        auto identity = [id] { return std::optional<DeviceIdentity>(DeviceIdentity{id, QStringLiteral("{\"os\":\"linux\"}")}); };
        r.baseApi = std::make_shared<BaseApi>(r.tokens, r.network, status, settings.authBaseUrl, identity);
        r.api = std::make_shared<UserAPIImpl>(r.network, r.baseApi, r.tokens, settings.authBaseUrl);
        r.db = std::make_shared<BaseDAOImpl>(dir.path());
        r.callDao = std::make_shared<CallDaoImpl>(r.db, prefs);
        r.calls = std::make_shared<CallRepositoryLSImpl>(
            std::make_shared<CallApiImpl>(r.network, r.baseApi, settings.callsBaseUrl, settings.conversationsBaseUrl),
            logger, r.users, r.callDao, std::make_shared<VoiceMailApiImpl>(r.network, r.baseApi), online,
            [this] { return std::static_pointer_cast<AccessManager>(run->access); });
        UserRepositoryLSImpl::Neighbours n;
        n.fcmManager = fcm;
        n.callRepository = r.calls;
        n.accountRecords = std::make_shared<AccountRecords>(r.db, prefs);
        n.messageRepository = messages;
        n.networkStatus = online;
        n.realTime = realTime;
        n.cacheDatabase = r.db;
        n.sipCallManager = [this] { return sip; };
        n.accessManager = [this] { return run->access; };
        n.deviceIdentity = identity;
        n.secureStore = r.store.get();
        r.repo = std::make_shared<UserRepositoryLSImpl>(r.api, r.tokens, r.users, logger, std::move(n));
        r.access = std::make_shared<JournalAccessManager>(
            journal, [this] { return std::static_pointer_cast<UserRepository>(run->repo); });
        return r;
    }

    template <class T, class Call>
    Result<T> await(Call call)
    {
        std::optional<Result<T>> out;
        call([&](Result<T> r) { out = std::move(r); });
        EXPECT_TRUE(waitUntil([&] { return out.has_value(); }, 20000));
        return out ? *out : Result<T>::error(QStringLiteral("no answer"));
    }

    Result<LoginModel> login(const QString& email, const QString& password)
    {
        return await<LoginModel>([&](auto done) { run->repo->login(email, password, done); });
    }

    // The account with two domains, signed in with its code.
    void signInMulti()
    {
        ASSERT_TRUE(login(kMultiEmail, kMultiPassword).isSuccess());
        const auto passed = await<LoginModel>([&](auto done) { run->repo->twoFactorCheckCode(kMultiCode, false, done); });
        ASSERT_TRUE(passed.isSuccess()) << passed.getError().describe().toStdString();
    }

    // The splash page's decision on the stored sign-in.
    bool resumes()
    {
        const auto stored = run->repo->currentStoredToken();
        if (!stored.isSuccess() || !stored.value()) return false;
        if (stored.value()->twoFaEnabled && !stored.value()->authCompleted) return false;
        std::optional<bool> refreshed;
        run->repo->refreshSecurityToken([&](bool ok) { refreshed = ok; });
        EXPECT_TRUE(waitUntil([&] { return refreshed.has_value(); }, 20000));
        if (!refreshed.value_or(false)) return false;
        const auto info = await<std::optional<Token>>([&](auto done) { run->repo->refreshTokenInfo(done); });
        return info.isSuccess() && info.value().has_value();
    }

    // The service's view of the session a token belongs to.
    QJsonObject sessionOf(const QString& token)
    {
        NetworkHandler control(run->tokens, nullptr, serviceUrl, tls);
        std::optional<HttpResponse> response;
        RequestOptions options;
        options.requireAuth = false;
        control.get(ApiRoute("/_test/session").query(QStringLiteral("token"), token),
                    [&](const HttpResponse& r) { response = r; }, [&](const AppError&) { response = HttpResponse{}; },
                    options);
        EXPECT_TRUE(waitUntil([&] { return response.has_value(); }));
        return QJsonDocument::fromJson(response.value_or(HttpResponse{}).body.toUtf8()).object();
    }

    // Caches the lists a screen would have cached for the signed-in account.
    void cacheListsOf(const QString& owner)
    {
        for (const QString& table : BaseDAO::accountListTables())
            BaseDAO::exec(run->db->openDataBase(), QStringLiteral("INSERT INTO %1 (dataId) VALUES (?)").arg(table), {owner});
    }
    int cachedRowsOf(const QString& owner)
    {
        int n = 0;
        for (const QString& table : BaseDAO::accountListTables()) {
            QSqlQuery q = BaseDAO::exec(run->db->openDataBase(),
                                        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE dataId = ?").arg(table), {owner});
            if (q.next()) n += q.value(0).toInt();
        }
        return n;
    }

    // The downloads folder is emptied at sign-out: this program's own.
    OwnDataFolder data;
    QString serviceUrl;
    ServiceSettings settings;
    QSslConfiguration tls;
    QString device;
    QTemporaryDir dir;
    Journal journal = std::make_shared<QStringList>();
    std::shared_ptr<InMemorySecureStoreBackend> backend = std::make_shared<InMemorySecureStoreBackend>();
    std::shared_ptr<FakePreferences> prefs = std::make_shared<FakePreferences>();
    std::shared_ptr<QuietLogger> logger = std::make_shared<QuietLogger>();
    std::shared_ptr<GlobalStatus> status = std::make_shared<GlobalStatus>();
    std::shared_ptr<JournalSipCallManager> sip = std::make_shared<JournalSipCallManager>(journal);
    std::shared_ptr<JournalFcmManager> fcm = std::make_shared<JournalFcmManager>(journal);
    std::shared_ptr<JournalRealTime> realTime = std::make_shared<JournalRealTime>(journal);
    std::shared_ptr<JournalNetworkStatus> online = std::make_shared<JournalNetworkStatus>(journal);
    std::shared_ptr<JournalMessageRepository> messages = std::make_shared<JournalMessageRepository>(journal);
    std::unique_ptr<ProgramRun> run;
};

TEST_F(SignInRoadTest, SecondFactorRestartDomainChangeSignOutAndTheNextAccount)
{
    // Sign in: the account needs its code.
    start();
    const Result<LoginModel> first = login(kMultiEmail, kMultiPassword);
    ASSERT_TRUE(first.isSuccess()) << first.getError().describe().toStdString();
    ASSERT_TRUE(first.value().twoFaEnabled);
    ASSERT_FALSE(first.value().authCompleted);
    EXPECT_FALSE(run->tokens->getSavedToken().has_value());
    EXPECT_FALSE(run->users->getSipConfig().has_value());

    // A wrong code, then the right one; this computer becomes trusted.
    auto wrong = await<LoginModel>([&](auto done) { run->repo->twoFactorCheckCode(QStringLiteral("000000"), true, done); });
    ASSERT_TRUE(wrong.isError());
    EXPECT_FALSE(run->tokens->getSavedToken().has_value());
    auto passed = await<LoginModel>([&](auto done) { run->repo->twoFactorCheckCode(kMultiCode, true, done); });
    ASSERT_TRUE(passed.isSuccess()) << passed.getError().describe().toStdString();
    EXPECT_TRUE(run->repo->getTrustDeviceInfo());
    EXPECT_EQ(run->repo->currentUser().value().fullName(), QStringLiteral("Mia Multi"));
    EXPECT_EQ(run->repo->getCurrentDomain().value(), kAcme);
    EXPECT_EQ(run->repo->getSIPConfig()->extension, QStringLiteral("1004"));
    run->access->determinateAppAccess();
    EXPECT_TRUE(run->access->hasCallAccess());
    EXPECT_TRUE(run->access->hasTextingAccess());
    EXPECT_FALSE(run->access->isAdmin());
    cacheListsOf(kMultiEmail);

    // Restart: the stored sign-in resumes with fresh tokens for its domain.
    const QString before = run->tokens->getSavedToken()->token;
    start();
    ASSERT_TRUE(resumes());
    const QString resumed = run->tokens->getSavedToken()->token;
    EXPECT_NE(resumed, before);
    EXPECT_EQ(sessionOf(resumed).value(QStringLiteral("domain")).toString(), kAcme);
    EXPECT_TRUE(journal->contains(QStringLiteral("sip.register")));

    // Change domain: the roles, SIP account and tokens of the other domain.
    Domain west;
    west.domainUuid = kAcmeWest;
    journal->clear();
    const Result<bool> changed = await<bool>([&](auto done) { run->repo->changeDomain(west, done); });
    ASSERT_TRUE(changed.isSuccess()) << changed.getError().describe().toStdString();
    EXPECT_EQ(run->repo->getCurrentDomain().value(), kAcmeWest);
    EXPECT_EQ(run->repo->getSIPConfig()->extension, QStringLiteral("2004"));
    EXPECT_EQ(sessionOf(run->tokens->getSavedToken()->token).value(QStringLiteral("domain")).toString(), kAcmeWest);
    run->access->determinateAppAccess();
    EXPECT_FALSE(run->access->hasCallAccess());
    EXPECT_TRUE(run->access->hasFaxAccess());
    EXPECT_TRUE(run->access->isAdmin());
    EXPECT_EQ(run->repo->currentUser().value().fullName(), QStringLiteral("Mia Multi"));
    EXPECT_TRUE(journal->contains(QStringLiteral("rt.changeDomain")));
    EXPECT_EQ(cachedRowsOf(kMultiEmail), 0);
    cacheListsOf(kMultiEmail);

    // Sign out.
    const Result<bool> out = await<bool>([&](auto done) { run->repo->logOut(done); });
    ASSERT_TRUE(out.isSuccess()) << out.getError().describe().toStdString();
    EXPECT_FALSE(run->tokens->getSavedToken().has_value());
    start();
    EXPECT_FALSE(resumes());

    // Another account on the same computer sees none of the first one's records.
    const Result<LoginModel> other = login(kDemoEmail, kDemoPassword);
    ASSERT_TRUE(other.isSuccess()) << other.getError().describe().toStdString();
    EXPECT_EQ(run->repo->currentUser().value().fullName(), QStringLiteral("Dana Demo"));
    EXPECT_EQ(run->repo->getSIPConfig()->extension, QStringLiteral("1001"));
    EXPECT_EQ(cachedRowsOf(kMultiEmail), 0);
    EXPECT_NE(run->users->getRealTimeConfiguration()->token, QString());
    run->access->determinateAppAccess();
    EXPECT_FALSE(run->access->isAdmin());
}

TEST_F(SignInRoadTest, TrustedComputerSkipsTheCodeAndAnUntrustedOneDoesNot)
{
    start();
    ASSERT_TRUE(login(kMultiEmail, kMultiPassword).isSuccess());
    ASSERT_TRUE((await<LoginModel>([&](auto done) { run->repo->twoFactorCheckCode(kMultiCode, true, done); })).isSuccess());
    ASSERT_TRUE((await<bool>([&](auto done) { run->repo->logOut(done); })).isSuccess());

    const Result<LoginModel> again = login(kMultiEmail, kMultiPassword);
    ASSERT_TRUE(again.isSuccess());
    EXPECT_TRUE(again.value().authCompleted);
    EXPECT_TRUE(run->tokens->getSavedToken().has_value());
    EXPECT_TRUE(prefs->values.value(QStringLiteral("login_info")).toBool());

    // Another computer still needs the code.
    device = QUuid::createUuid().toString(QUuid::Id128);
    start();
    const Result<LoginModel> elsewhere = login(kMultiEmail, kMultiPassword);
    ASSERT_TRUE(elsewhere.isSuccess());
    EXPECT_FALSE(elsewhere.value().authCompleted);
}

// What the computer keeps of an account's telephony goes with its domain or
// its sign-out: after A signs out and B signs in, B's cellular call is not
// requested from A's verified mobile with A's caller ID, and A's recordings
// and documents are gone from the disk.
TEST_F(SignInRoadTest, TheNextAccountInheritsNoneOfThePreviousOnesTelephonyRecords)
{
    start();
    signInMulti();
    run->access->determinateAppAccess();
    ASSERT_TRUE(run->access->hasCallAccess());
    CallRepositoryLSImpl& calls = *run->calls;

    // A verifies a mobile number of its own with the service.
    const QString mobile = QStringLiteral("+1786%1").arg(QRandomGenerator::global()->bounded(1000000, 9999999));
    ASSERT_TRUE((await<CallRepository::NumberVerification>([&](auto done) { calls.sendNumberVerification(mobile, done); })).isSuccess());
    const Result<bool> verified = await<bool>([&](auto done) { calls.verifyPhoneNumber(mobile, kVerificationCode, done); });
    ASSERT_TRUE(verified.isSuccess() && verified.value()) << verified.getError().describe().toStdString();
    // The business numbers: the first becomes the caller ID of cellular calls.
    ASSERT_TRUE((await<QList<Destination>>([&](auto done) { calls.getVoiceDestinations(done); })).isSuccess());
    ASSERT_EQ(calls.getDestinationSettings().value()->destinationNumber, kAcmeMainLine);
    // A recording played, and a document downloaded.
    const Result<QString> played = await<QString>(
        [&](auto done) { calls.getAudioCall(kAcmeRecording, {kAcmeRecording, QStringLiteral(".mp3")}, done); });
    ASSERT_TRUE(played.isSuccess()) << played.getError().describe().toStdString();
    ASSERT_TRUE(QFileInfo::exists(played.value()));
    const QString invoice = DocumentUtil::saveDocument(
        DocumentUtil::getDocumentDownloadPath({QStringLiteral("invoice_1"), QStringLiteral(".pdf")}), "%PDF");

    // Another domain: its caller ID, recordings and documents are not the
    // ones of the domain left; the mobile number is still the person's.
    Domain west;
    west.domainUuid = kAcmeWest;
    ASSERT_TRUE((await<bool>([&](auto done) { run->repo->changeDomain(west, done); })).isSuccess());
    EXPECT_FALSE(run->callDao->getVoiceDestinationSettings().has_value());
    EXPECT_FALSE(run->callDao->getFileUri(kAcmeRecording).has_value());
    EXPECT_FALSE(QFileInfo::exists(played.value()));
    EXPECT_FALSE(QFileInfo::exists(invoice));
    ASSERT_TRUE(run->callDao->getSimPhoneNumber().has_value());
    EXPECT_EQ(run->callDao->getSimPhoneNumber()->phoneNumber, mobile);

    // Back in the first domain, the recording is played once more; then A
    // signs out and B signs in on the same program run.
    Domain acme;
    acme.domainUuid = kAcme;
    ASSERT_TRUE((await<bool>([&](auto done) { run->repo->changeDomain(acme, done); })).isSuccess());
    ASSERT_TRUE((await<QList<Destination>>([&](auto done) { calls.getVoiceDestinations(done); })).isSuccess());
    const Result<QString> again = await<QString>(
        [&](auto done) { calls.getAudioCall(kAcmeRecording, {kAcmeRecording, QStringLiteral(".mp3")}, done); });
    ASSERT_TRUE(again.isSuccess());
    ASSERT_TRUE((await<bool>([&](auto done) { run->repo->logOut(done); })).isSuccess());
    ASSERT_TRUE(login(kDemoEmail, kDemoPassword).isSuccess());
    run->access->determinateAppAccess();
    ASSERT_TRUE(run->access->hasCallAccess());

    // B has no mobile number (the call start asks B to verify one) and no
    // caller ID: its cellular call is refused here, never requested with A's.
    const auto sim = calls.getSimPhoneNumber();
    ASSERT_TRUE(sim.isSuccess());
    EXPECT_FALSE(sim.value().has_value());
    EXPECT_FALSE(calls.getDestinationSettings().value().has_value());
    const Result<bool> cellular = await<bool>([&](auto done) { calls.disaCall(QStringLiteral("2125550142"), done); });
    ASSERT_TRUE(cellular.isError());
    EXPECT_EQ(cellular.getError().text(), QStringLiteral("no_data"));
    EXPECT_FALSE(run->callDao->getFileUri(kAcmeRecording).has_value());
    EXPECT_FALSE(QFileInfo::exists(again.value()));
    EXPECT_FALSE(QDir(DocumentUtil::downloadDirectoryPath()).exists());
}

} // namespace
