#include "platform/sip/tls_trust.h"

#include "support/child_test.h"

#include <QSslSocket>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

// The system's authorities may be read on a worker thread at start-up and the
// default configuration set when that read ends. Whatever the order in which
// the program asks, every configuration must trust the same authorities as
// one read on the asking thread would give. The first use of the trust list
// happens once per process, so each order runs in a process of its own.

namespace {

// Stands for a development set-up's extra authority (not a system one).
constexpr char kExtraCa[] = R"(-----BEGIN CERTIFICATE-----
MIIBhzCCAS2gAwIBAgIUQ7+u+dNkE21Q91YuIG7Y31zfGDMwCgYIKoZIzj0EAwIw
GDEWMBQGA1UEAwwNVHJ1c3QgVGVzdCBDQTAgFw0yNjEyMTYyMDM2MzRaGA8yMTI2
MTEyMjIwMzYzNFowGDEWMBQGA1UEAwwNVHJ1c3QgVGVzdCBDQTBZMBMGByqGSM49
AgEGCCqGSM49AwEHA0IABOKBQ87OYVOmsLR6bp9vjMbfJmeDaChX/Z6XsJuYtQTw
x6fYTVLg9Ms7i9t24ZU3hPuX+uCCZu/Snjd7LaRfsSWjUzBRMB0GA1UdDgQWBBRH
+JM6a8T0RpsdKt2EUw5X1LYu2TAfBgNVHSMEGDAWgBRH+JM6a8T0RpsdKt2EUw5X
1LYu2TAPBgNVHRMBAf8EBTADAQH/MAoGCCqGSM49BAMCA0gAMEUCIDDBsTjH17b3
nGCACkQe4f2kVBNXBeX1bp2u/LYXqG/5AiEAuufffLoq2AEc6mSpPoKSl62AYCco
rKCPweHEqwaEoFg=
-----END CERTIFICATE-----
)";

constexpr char kOrderVariable[] = "QUORVIX_TLS_TRUST_ORDER";

struct Order {
    const char* name;
    bool prepared;          // prepare(true) first, as the program's start does
    bool defaultFirst;      // trustByDefault before the list is asked for
    bool defaultAfter;      // trustByDefault after the list was read
    int askingThreads;      // threads asking for the list at the same time
};

const Order kOrders[] = {
    {"asked_on_the_calling_thread", false, false, false, 1},
    {"read_on_a_worker_then_asked", true, false, false, 1},
    {"read_on_a_worker_asked_from_many_threads", true, false, false, 8},
    {"default_set_while_the_worker_reads", true, true, false, 1},
    {"default_set_before_any_read", false, true, false, 4},
    {"default_set_after_the_read", true, false, true, 1},
};

} // namespace

// The child: runs the order named by the parent and checks the trust.
TEST(TlsTrustChild, StartUpOrder)
{
    if (!isChildTestRun()) GTEST_SKIP() << "child only";
    const QByteArray wanted = qgetenv(kOrderVariable);
    const Order* order = nullptr;
    for (const Order& o : kOrders)
        if (wanted == o.name) order = &o;
    ASSERT_NE(order, nullptr) << wanted.constData();
    const QSslCertificate extra = QSslCertificate::fromData(kExtraCa, QSsl::Pem).value(0);
    ASSERT_FALSE(extra.isNull());

    if (order->prepared) TlsTrust::prepare(true);
    if (order->defaultFirst) TlsTrust::trustByDefault({extra});

    std::vector<const QList<QSslCertificate>*> seen(static_cast<size_t>(order->askingThreads), nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < order->askingThreads; ++i)
        threads.emplace_back([&seen, i] { seen[static_cast<size_t>(i)] = &TlsTrust::systemAuthorities(); });
    for (std::thread& t : threads) t.join();

    // The same list as a read on this thread, shared by every asker.
    const QList<QSslCertificate> fresh = QSslConfiguration::systemCaCertificates();
    ASSERT_FALSE(fresh.isEmpty()) << "the machine has no system authorities to check against";
    for (const QList<QSslCertificate>* list : seen) {
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list, seen.front());
        EXPECT_EQ(*list, fresh);
    }

    if (order->defaultAfter) TlsTrust::trustByDefault({extra});
    if (order->defaultFirst || order->defaultAfter) {
        // A connection that sets no configuration of its own trusts both.
        const QSslConfiguration byDefault = QSslConfiguration::defaultConfiguration();
        EXPECT_EQ(byDefault.peerVerifyMode(), QSslSocket::VerifyPeer);
        EXPECT_EQ(byDefault.caCertificates(), fresh + QList<QSslCertificate>{extra});
    }

    const QSslConfiguration with = TlsTrust::verifiedConfiguration({extra});
    EXPECT_EQ(with.peerVerifyMode(), QSslSocket::VerifyPeer);
    EXPECT_EQ(with.caCertificates(), fresh + QList<QSslCertificate>{extra});
    // Without extra authorities nothing is listed: the TLS library looks up
    // the system's own (and an extra one set as the default stays out).
    const QSslConfiguration without = TlsTrust::verifiedConfiguration({});
    EXPECT_EQ(without.peerVerifyMode(), QSslSocket::VerifyPeer);
    EXPECT_FALSE(without.caCertificates().contains(extra));
    EXPECT_TRUE(without.caCertificates().isEmpty() || without.caCertificates() == fresh);
}

TEST(TlsTrust, EveryStartUpOrderGivesTheSameTrust)
{
    for (const Order& order : kOrders) {
        SCOPED_TRACE(order.name);
        qputenv(kOrderVariable, order.name);
        const ChildTestRun run = runChildTest(QStringLiteral("TlsTrustChild.StartUpOrder"), 60000);
        ASSERT_TRUE(run.ended) << run.output.toStdString();
        EXPECT_EQ(run.status, QProcess::NormalExit) << run.output.toStdString();
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QLatin1String("[  PASSED  ] 1 test"))) << run.output.toStdString();
    }
    qunsetenv(kOrderVariable);
}
