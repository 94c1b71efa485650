#include "private_coturn.h"

#include "support/wait.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

bool PrivateCoturn::start(const QString& user, const QString& password, int relayPorts)
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return false;
    port_ = probe.serverPort();
    probe.close();
    const int base = 30000 + int(port_ % 200) * 100;
    process_.setProgram(QStringLiteral("turnserver"));
    process_.setArguments({QStringLiteral("-n"), QStringLiteral("--no-cli"), QStringLiteral("--log-file"),
                           QStringLiteral("stdout"), QStringLiteral("--listening-ip"), QStringLiteral("127.0.0.1"),
                           QStringLiteral("--relay-ip"), QStringLiteral("127.0.0.1"),
                           QStringLiteral("--listening-port"), QString::number(port_),
                           QStringLiteral("--min-port"), QString::number(base), QStringLiteral("--max-port"),
                           QString::number(base + relayPorts - 1), QStringLiteral("--lt-cred-mech"), QStringLiteral("--realm"),
                           QStringLiteral("quorvix.test"), QStringLiteral("--user"), user + QLatin1Char(':') + password,
                           QStringLiteral("--userdb"), dir_.filePath(QStringLiteral("turndb.sqlite")),
                           QStringLiteral("--pidfile"), dir_.filePath(QStringLiteral("turn.pid")),
                           QStringLiteral("--no-tls"), QStringLiteral("--no-dtls"),
                           QStringLiteral("--allow-loopback-peers")});
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start();
    if (!process_.waitForStarted(5000)) return false;
    return waitUntil([&] {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port_);
        return socket.waitForConnected(100);
    }, 10000);
}

void PrivateCoturn::kill()
{
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(5000);
}
