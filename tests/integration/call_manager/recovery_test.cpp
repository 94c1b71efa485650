#include "peer_env.h"

#include "access/access_manager_impl.h"
#include "access/device_permission_manager_impl.h"
#include "data/secure/secure_store.h"
#include "sip_test_media/test_media_session.h"
#include "sip/sip_call_manager_impl.h"
#include "sip/sip_stack_agent_impl.h"
#include "sip/sip_ua_helper.h"
#include "support/fakes/call_manager_fakes.h"
#include "support/fakes/fake_preferences.h"
#include "support/fakes/in_memory_secure_store_backend.h"
#include "support/fakes/stub_user_repository.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// A Kamailio of this test's own (tests/peers/kamailio/run-kamailio), so
// stopping it disturbs no other test.
class PrivateKamailio {
public:
    bool start()
    {
        if (!dir_.isValid()) return false;
        for (const char* f : {"server.crt", "server.key"}) {
            if (!QFile::copy(env("QUORVIX_KAMAILIO_DIR") + QLatin1Char('/') + QLatin1String(f),
                             dir_.filePath(QLatin1String(f))))
                return false;
        }
        if (run(QStringLiteral("start")) != 0) return false;
        QFile file(dir_.filePath(QStringLiteral("env")));
        if (!file.open(QIODevice::ReadOnly)) return false;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("export QUORVIX_KAMAILIO_WSS_URL=")))
                wss = line.section(QLatin1Char('='), 1);
            if (line.startsWith(QLatin1String("export QUORVIX_SIP_PASSWORD=")))
                password = line.section(QLatin1Char('='), 1);
        }
        return !wss.isEmpty() && !password.isEmpty();
    }
    int stop() { return run(QStringLiteral("stop")); }
    // Starts it again on the same ports.
    int startAgain() { return run(QStringLiteral("restart")); }
    ~PrivateKamailio() { stop(); }

    QString wss;
    QString password;

private:
    int run(const QString& command)
    {
        return QProcess::execute(env("QUORVIX_KAMAILIO_RUNNER"), {command, dir_.path()});
    }
    QTemporaryDir dir_;
};

// The transport's reconnection waits at most 30 s between two attempts; the
// first self-healing registration follows a reconnection at once.
constexpr int kRecoveryBoundMs = 30000 + 2000;

TEST(CallManagerAgainstKamailio, RegistersAgainOnItsOwnAfterKamailioWasStoppedAndStarted)
{
    for (const char* v : {"QUORVIX_KAMAILIO_RUNNER", "QUORVIX_KAMAILIO_DIR", "QUORVIX_SIP_DOMAIN", "QUORVIX_TEST_CA_CERT"}) {
        if (qEnvironmentVariableIsEmpty(v))
            GTEST_FAIL() << v << " is not set: run the tests through tests/peers/with-peers (scripts/test)";
    }
    PrivateKamailio kamailio;
    ASSERT_TRUE(kamailio.start());

    // A signed-in user with the call role and an account on that Kamailio.
    auto users = std::make_shared<StubUserRepository>();
    User user;
    user.roles = {QStringLiteral("ROLE_DOMAIN_CALL")};
    users->user = Result<User>::success(user);
    const QString extension = QStringLiteral("cm%1").arg(QRandomGenerator::global()->bounded(100000, 999999));
    users->sipConfig = SipConfigModel{extension, kamailio.password, env("QUORVIX_SIP_DOMAIN")};
    auto access = std::make_shared<AccessManagerImpl>([users]() -> std::shared_ptr<UserRepository> { return users; });
    auto configs = std::make_shared<FakeConfigsRepository>();

    QFile caFile(env("QUORVIX_TEST_CA_CERT"));
    ASSERT_TRUE(caFile.open(QIODevice::ReadOnly));
    const QList<QSslCertificate> ca = QSslCertificate::fromData(caFile.readAll());
    auto helper = std::make_shared<SipUAHelper>(
        std::make_unique<SipStackAgentImpl>(std::make_shared<TestMediaSessionFactory>()), std::function<bool()>{}, ca);

    auto secrets = std::make_shared<InMemorySecureStoreBackend>();
    auto prefs = std::make_shared<FakePreferences>();
    auto store = std::make_shared<SecureStore>(secrets, prefs);
    SipCallManagerImpl::Environment environment;
    environment.accessManager = [access] { return access; };
    environment.webSocketUrl = [&kamailio](const QString&) { return kamailio.wss; };
    environment.credentialCache = std::make_shared<SipCredentialCache>(store.get(), prefs);
    environment.notice = [](const QString&) {};
    environment.observeApplicationState = false;
    SipCallManagerImpl manager(users, std::make_shared<FakeCallRepository>(), std::make_shared<FakeContactUtils>(),
                               std::make_shared<RecordingLogger>(), configs,
                               std::make_shared<DevicePermissionManagerImpl>(), helper, environment);
    QList<SipConnectingStatus> statuses;
    Subscription sub = manager.getConnectionStream().listen([&](const SipConnectingStatus& s) { statuses << s; });

    manager.registerAccount();
    ASSERT_TRUE(waitUntil([&] { return manager.connectionStatus() == SipConnectingStatus::CONNECTING; }, 20000));

    ASSERT_EQ(kamailio.stop(), 0);
    ASSERT_TRUE(waitUntil([&] { return manager.connectionStatus() == SipConnectingStatus::DISCONNECTING; }, 10000));
    spinFor(3000);  // down for a while: reconnections fail meanwhile
    EXPECT_FALSE(helper->isRegistered());

    ASSERT_EQ(kamailio.startAgain(), 0);
    QElapsedTimer back;
    back.start();
    const bool registeredAgain = waitUntil([&] { return manager.connectionStatus() == SipConnectingStatus::CONNECTING; },
                                           kRecoveryBoundMs + 10000);
    std::cout << "registered again " << back.elapsed() << " ms after Kamailio was back" << std::endl;
    EXPECT_TRUE(registeredAgain);
    EXPECT_LT(back.elapsed(), kRecoveryBoundMs);
    EXPECT_TRUE(helper->isRegistered());
    EXPECT_TRUE(statuses.contains(SipConnectingStatus::DISCONNECTING));
    manager.unregister();
    spinFor(300);
}

} // namespace
