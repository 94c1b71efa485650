#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "support/test_conditions.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

namespace {

// A process that exists and has not ended (a zombie has ended).
bool running(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && close + 2 < line.size() && line.at(close + 2) != 'Z';
}

// Runs tests/peers/with-peers with the peer files of `peerDir` only, in a
// D-Bus session of its own, and answers its exit code (-1: did not end).
int runWithPeers(const QString& peerDir, const QString& buildDir, const QStringList& command, QString* output)
{
    const QString source = qEnvironmentVariable("QUORVIX_SOURCE_DIR");
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QUORVIX_IN_PRIVATE_BUS"));
    env.insert(QStringLiteral("QUORVIX_PEER_DIR"), peerDir);
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(source + QStringLiteral("/tests/peers/with-peers"), QStringList{buildDir, QStringLiteral("--")} + command);
    if (!run.waitForStarted() || !run.waitForFinished(60000)) {
        run.kill();
        run.waitForFinished();
        *output = QString::fromLocal8Bit(run.readAll());
        return -1;
    }
    *output = QString::fromLocal8Bit(run.readAll());
    return run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
}

} // namespace

// A peer whose start fails after it has started a process (the process came
// up but never answered on its port): the failed run still stops it.
TEST(WithPeersTest, APeerThatFailsToStartLeavesNoProcessBehind)
{
    QUORVIX_NEEDS(!qEnvironmentVariableIsEmpty("QUORVIX_SOURCE_DIR"), "run through scripts/test");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString peers = dir.filePath(QStringLiteral("peers"));
    ASSERT_TRUE(QDir().mkpath(peers));
    QFile peer(peers + QStringLiteral("/halfway.peer.sh"));
    ASSERT_TRUE(peer.open(QIODevice::WriteOnly));
    peer.write("start_halfway() {\n"
               "  sleep 300 </dev/null >/dev/null 2>&1 &\n"
               "  HALFWAY_PID=$!\n"
               "  echo $HALFWAY_PID > \"$QUORVIX_TEST_RUN_DIR/../halfway.pid\"\n"
               "  return 1\n"
               "}\n"
               "stop_halfway() { [ -n \"${HALFWAY_PID:-}\" ] && kill \"$HALFWAY_PID\"; return 0; }\n");
    peer.close();
    const QString build = dir.filePath(QStringLiteral("build"));
    ASSERT_TRUE(QDir().mkpath(build));

    QString output;
    const int rc = runWithPeers(peers, build, {QStringLiteral("true")}, &output);
    EXPECT_NE(rc, 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("halfway failed to start"))) << output.toStdString();

    QFile pidFile(build + QStringLiteral("/halfway.pid"));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly)) << output.toStdString();
    const pid_t pid = pidFile.readAll().trimmed().toInt();
    ASSERT_GT(pid, 0);
    // The stop signals the process; a loaded machine may take a moment to
    // let it end (it would otherwise sleep for five minutes).
    const bool left = !waitUntil([pid] { return !running(pid); }, 15000);
    if (left) ::kill(pid, SIGKILL);
    EXPECT_FALSE(left) << "the half-started peer's process is still running";
}
