#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QString>

#include <optional>

// The TLS settings of a test server presenting `certificate`, asking the
// client for none.
QSslConfiguration serverTlsConfiguration(const QSslCertificate& certificate, const QSslKey& key);

// A TLS server on 127.0.0.1 presenting a certificate; it completes
// handshakes and does nothing else. Runs on the thread's event loop.
class LoopbackTlsServer {
public:
    LoopbackTlsServer(const QSslCertificate& certificate, const QSslKey& key);
    bool listening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }

private:
    QSslServer m_server;
};

struct TlsHandshake {
    bool encrypted = false;
    QString errors;  // why not, when not
};

// Connects to 127.0.0.1:`port` with `client` (none: the process's default
// configuration), runs the event loop until the handshake ends, and tells
// whether it completed: the server's certificate was verified.
TlsHandshake tlsHandshake(quint16 port, const std::optional<QSslConfiguration>& client);
