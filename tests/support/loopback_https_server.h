#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QString>

#include <functional>

class QSslSocket;

// An HTTPS/1.1 server on a loopback address that plays a service as the test
// wants it, hostile ones included: it keeps every request it receives and
// answers each with what the test's handler returns, one request per
// connection. Runs on the thread's event loop.
class LoopbackHttpsServer {
public:
    struct Request {
        QByteArray method;
        QByteArray target;  // path and query, as sent
        QMap<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;
    };
    struct Answer {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // Bytes of filler sent after `body`, as fast as the client takes them.
        qint64 filler = 0;
        // The connection stays open once everything is sent (else it closes).
        bool hold = false;
        // The request is read and the connection closes without an answer.
        bool cut = false;
    };
    using Handler = std::function<Answer(const Request&)>;

    LoopbackHttpsServer(const QHostAddress& address, const QSslCertificate& certificate, const QSslKey& key,
                        Handler handler);

    bool listening() const { return m_server.isListening(); }
    // Stops taking connections: from now on the port refuses them.
    void stop() { m_server.close(); }
    // "https://<address>:<port>"
    QString origin() const;
    const QList<Request>& requests() const { return m_requests; }
    // TLS connections accepted, whether a request came or not.
    int connections() const { return m_connections; }

private:
    void serve(QSslSocket* socket);

    QSslServer m_server;
    Handler m_handler;
    QList<Request> m_requests;
    int m_connections = 0;
};

// A test authority and one server certificate for 127.0.0.1 and 127.0.0.2,
// made once per test program; `client` verifies servers against that
// authority alone.
struct LoopbackHttpsTrust {
    QSslCertificate certificate;
    QSslKey key;
    QSslConfiguration client;
    QString error;  // why they could not be made

    static const LoopbackHttpsTrust& shared();
};
