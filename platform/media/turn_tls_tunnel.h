#pragma once

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>

#include <optional>

class QTcpServer;
class QTcpSocket;

// libnice treats a turns: entry as plain TCP (no TLS handshake, no
// certificate check). This tunnel listens on a loopback port; each
// connection the ICE agent makes is carried over TLS, with the relay's
// certificate verified against the system roots (plus any extra anchors), to
// the real relay host and port. The ICE agent is given a turn: entry with
// transport=tcp on 127.0.0.1 and the tunnel's port.
class TurnTlsTunnel : public QObject {
    Q_OBJECT
public:
    struct Relay {
        QString host;  // an IPv6 address without its brackets
        quint16 port = 0;
    };

    TurnTlsTunnel(QString host, quint16 port, QList<QSslCertificate> extraCa, QObject* parent = nullptr);
    ~TurnTlsTunnel() override;

    // Host and port of a "turns:host[:port][?transport=tcp]" entry; the port
    // defaults to 5349. None when the entry is not turns: or its host or port
    // is not usable.
    static std::optional<Relay> relayOf(const QString& url);

    bool start();
    quint16 localPort() const;
    // Connections currently carried.
    int activeConnections() const { return active_; }
    // Bytes held in the tunnel's own buffers, both directions, all
    // connections. Bounded: a side that does not keep up slows the other
    // down through TCP instead of filling memory.
    qint64 bufferedBytes() const;

private:
    void onNewConnection();

    QString host_;
    quint16 port_;
    QList<QSslCertificate> extraCa_;
    QTcpServer* server_ = nullptr;
    int active_ = 0;
};
