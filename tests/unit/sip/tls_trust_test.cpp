#include "platform/sip/tls_trust.h"

#include "support/child_test.h"
#include "support/loopback_tls_server.h"
#include "support/test_conditions.h"
#include "support/test_pki.h"

#include <QDir>
#include <QFile>
#include <QSslSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <unistd.h>
#include <vector>

// Every TLS configuration of ours trusts the system's authorities and the
// extra ones a set-up names, and nothing else, whatever the order in which
// the program sets up the TLS library, asks for configurations and sets the
// process's default. The TLS library's set-up and the process's default
// happen once per process, so each order runs in a process of its own, with
// loopback servers whose certificates are signed by authorities made for the
// test. That the system's roots stay trusted beside extra ones is checked in a
// private mount namespace whose system store holds only a root of the test's.

namespace {

constexpr char kPkiVariable[] = "QUORVIX_TLS_TRUST_PKI";
constexpr char kOrderVariable[] = "QUORVIX_TLS_TRUST_ORDER";
// Set, to the test root's link name, when the child's system store holds only
// the test root.
constexpr char kSystemRootVariable[] = "QUORVIX_TLS_TRUST_SYSTEM_ROOT";
constexpr int kChildBoundMs = 60000;

// The authorities and servers of every case, made once per test program (a
// child reads its parent's).
struct Pki {
    TestPki files;
    bool made = false;
    QString error;
};

Pki& pki()
{
    static Pki p = [] {
        if (qEnvironmentVariableIsSet(kPkiVariable)) return Pki{TestPki(qEnvironmentVariable(kPkiVariable)), true, {}};
        Pki made;
        TestPki& f = made.files;
        made.made = f.makeAuthority(QStringLiteral("extra-ca")) && f.makeAuthority(QStringLiteral("second-extra-ca")) &&
                    f.makeAuthority(QStringLiteral("unknown-ca")) && f.makeAuthority(QStringLiteral("system-root")) &&
                    f.makeServer(QStringLiteral("extra-server"), QStringLiteral("extra-ca")) &&
                    f.makeServer(QStringLiteral("second-extra-server"), QStringLiteral("second-extra-ca")) &&
                    f.makeServer(QStringLiteral("unknown-server"), QStringLiteral("unknown-ca")) &&
                    f.makeServer(QStringLiteral("system-server"), QStringLiteral("system-root"));
        made.error = f.error();
        return made;
    }();
    return p;
}

QSslCertificate certificate(const char* name)
{
    return pki().files.certificate(QString::fromLatin1(name));
}

struct Server {
    explicit Server(const char* name)
        : tls(certificate(name), pki().files.key(QString::fromLatin1(name)))
    {
    }
    LoopbackTlsServer tls;
};

struct Order {
    const char* name;
    bool prepared;           // prepare() first, as the program's start does
    bool defaultFirst;       // trustByDefault before any configuration is asked for
    bool defaultAfter;       // trustByDefault after
    int askingThreads;       // threads asking for a configuration at the same time
    bool noTemporaryFolder;  // no file can be made in the temporary folder
};

const Order kOrders[] = {
    {"asked_on_the_calling_thread", false, false, false, 1, false},
    {"prepared_then_asked", true, false, false, 1, false},
    {"prepared_then_asked_from_many_threads", true, false, false, 8, false},
    {"default_set_right_after_prepare", true, true, false, 1, false},
    {"default_set_before_anything", false, true, false, 4, false},
    {"default_set_after_the_first_ask", true, false, true, 1, false},
    {"temporary_folder_unusable", true, true, false, 4, true},
};

// Runs every order in a child; `launcher` and `env` set up its system store.
void runEveryOrder(const QStringList& launcher, const QProcessEnvironment& base)
{
    for (const Order& order : kOrders) {
        SCOPED_TRACE(order.name);
        QTemporaryDir temp;
        QTemporaryDir runtime;
        ASSERT_TRUE(temp.isValid() && runtime.isValid());
        QProcessEnvironment env = base;
        env.insert(QString::fromLatin1(kPkiVariable), pki().files.folder());
        env.insert(QString::fromLatin1(kOrderVariable), QString::fromLatin1(order.name));
        // The child's temporary files go to a folder of their own, checked
        // empty at its end; or, for the fallback, to a "folder" that is a
        // file (nothing can be made in it, even by root).
        QString tempPath = temp.path();
        if (order.noTemporaryFolder) {
            tempPath = temp.filePath(QStringLiteral("a-file"));
            QFile file(tempPath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        env.insert(QStringLiteral("TMPDIR"), tempPath);
        if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR"))) env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        const ChildTestRun run = runChildTest(QStringLiteral("TlsTrustChild.StartUpOrder"), kChildBoundMs, env, launcher);
        const std::string output = run.output.toStdString();
        ASSERT_TRUE(run.ended) << output;
        EXPECT_EQ(run.status, QProcess::NormalExit) << output;
        EXPECT_EQ(run.exitCode, 0) << output;
        EXPECT_TRUE(run.output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output;
        // Falling back to reading the system's store is said once.
        EXPECT_EQ(run.output.count(QLatin1String("[TLS] extra authorities not added from a file")),
                  order.noTemporaryFolder ? 1 : 0)
            << output;
    }
}

} // namespace

// The child: runs the order named by the parent and checks the trust.
TEST(TlsTrustChild, StartUpOrder)
{
    QUORVIX_CHILD_ONLY();
    const QByteArray wanted = qgetenv(kOrderVariable);
    const Order* order = nullptr;
    for (const Order& o : kOrders)
        if (wanted == o.name) order = &o;
    ASSERT_NE(order, nullptr) << wanted.constData();
    const QSslCertificate extra = certificate("extra-ca");
    ASSERT_FALSE(extra.isNull());
    const QString systemRoot = qEnvironmentVariable(kSystemRootVariable);
    if (!systemRoot.isEmpty()) {
        ASSERT_TRUE(QFile::exists(QStringLiteral("/etc/ssl/certs/") + systemRoot)) << "the test root is not the system's";
    }

    if (order->prepared) TlsTrust::prepare();
    if (order->defaultFirst) TlsTrust::trustByDefault({extra});

    std::vector<QSslConfiguration> seen(static_cast<size_t>(order->askingThreads));
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i, extra] { seen[i] = TlsTrust::verifiedConfiguration({extra}); });
    for (std::thread& t : threads) t.join();
    // One configuration for one list, whichever thread asked.
    for (const QSslConfiguration& config : seen) {
        EXPECT_EQ(config, seen.front());
        EXPECT_EQ(config.peerVerifyMode(), QSslSocket::VerifyPeer);
    }
    if (order->defaultAfter) TlsTrust::trustByDefault({extra});
    const bool defaultSet = order->defaultFirst || order->defaultAfter;

    const QSslConfiguration withExtra = seen.front();
    const QSslConfiguration withTwoExtras = TlsTrust::verifiedConfiguration({certificate("second-extra-ca"), extra});
    const QSslConfiguration withoutExtras = TlsTrust::verifiedConfiguration({});
    EXPECT_EQ(withoutExtras.peerVerifyMode(), QSslSocket::VerifyPeer);

    const Server extraServer("extra-server");
    const Server secondExtraServer("second-extra-server");
    const Server unknownServer("unknown-server");
    const Server systemServer("system-server");
    struct Case {
        const char* what;
        std::optional<QSslConfiguration> client;  // none: the process's default
        const Server& server;
        bool trusted;
    };
    std::vector<Case> cases = {
        {"the extra authority's server, with it", withExtra, extraServer, true},
        {"an unknown authority's server, with an extra one", withExtra, unknownServer, false},
        {"the first extra authority's server, with two", withTwoExtras, secondExtraServer, true},
        {"the second extra authority's server, with two", withTwoExtras, extraServer, true},
        {"an extra authority's server, with none (even when the default has it)", withoutExtras, extraServer, false},
        {"an unknown authority's server, with none", withoutExtras, unknownServer, false},
    };
    if (defaultSet) {
        cases.push_back({"the extra authority's server, by default", std::nullopt, extraServer, true});
        cases.push_back({"an unknown authority's server, by default", std::nullopt, unknownServer, false});
    }
    if (!systemRoot.isEmpty()) {
        cases.push_back({"a system root's server, with an extra authority", withExtra, systemServer, true});
        cases.push_back({"a system root's server, with two extra authorities", withTwoExtras, systemServer, true});
        cases.push_back({"a system root's server, with none", withoutExtras, systemServer, true});
        if (defaultSet) cases.push_back({"a system root's server, by default", std::nullopt, systemServer, true});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.server.tls.listening());
        const TlsHandshake handshake = tlsHandshake(c.server.tls.port(), c.client);
        EXPECT_EQ(handshake.encrypted, c.trusted) << handshake.errors.toStdString();
    }

    // The authorities' files are gone once the configurations are built.
    if (!order->noTemporaryFolder) {
        EXPECT_EQ(QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
}

TEST(TlsTrust, EveryStartUpOrderTrustsTheExtraAuthoritiesAndNoOtherOnes)
{
    ASSERT_TRUE(pki().made) << pki().error.toStdString();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QString::fromLatin1(kSystemRootVariable));
    runEveryOrder({}, env);
}

// The system's store is replaced, in a private mount namespace of the child
// only, by a folder that holds the test's root and its hashed link: the
// child's configurations with extra authorities must trust that root too.
TEST(TlsTrust, SystemRootsStayTrustedBesideExtraAuthorities)
{
    ASSERT_TRUE(pki().made) << pki().error.toStdString();
    QTemporaryDir store;
    ASSERT_TRUE(store.isValid());
    const QString link = pki().files.hashLinkName(QStringLiteral("system-root"));
    ASSERT_FALSE(link.isEmpty()) << pki().files.error().toStdString();
    ASSERT_TRUE(QFile::copy(pki().files.certificatePath(QStringLiteral("system-root")), store.filePath(QStringLiteral("root.pem"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("root.pem"), store.filePath(link)));

    // As root a mount namespace is enough; otherwise a user namespace maps
    // the user to root in it. The bind mount is seen by the child only.
    QStringList launcher = {QStringLiteral("unshare"), QStringLiteral("--mount")};
    if (geteuid() != 0) launcher << QStringLiteral("--map-root-user");
    launcher << QStringLiteral("sh") << QStringLiteral("-c")
             << QStringLiteral("mount --bind \"$0\" /etc/ssl/certs || exit 77; exec \"$@\"") << store.path();
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(launcher.first(), launcher.mid(1) << QStringLiteral("true"));
    const bool permitted =
        probe.waitForFinished(kChildBoundMs) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    QUORVIX_NEEDS(permitted, "a private mount namespace is not permitted here ("
                                 << launcher.mid(0, 3).join(QLatin1Char(' ')).toStdString() << "): "
                                 << probe.errorString().toStdString() << ' ' << probe.readAll().trimmed().toStdString());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kSystemRootVariable), link);
    runEveryOrder(launcher, env);
}
