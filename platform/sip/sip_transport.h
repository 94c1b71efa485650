#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QTimer>
#include <QUrl>

#include <memory>

class QWebSocket;

// The SIP WebSocket transport (RFC 7118): one secure WebSocket with the
// subprotocol "sip", TLS verified against the system CAs plus the extra
// CAs given, and reconnection with a back-off from 2 s up to 30 s while
// it is started.
class SipTransport : public QObject {
    Q_OBJECT
public:
    enum class State { Disconnected, Connecting, Connected };
    Q_ENUM(State)

    struct Settings {
        QUrl url;
        QString origin; // "https://<domain>"
        QList<QSslCertificate> extraCaCertificates;
        int minBackoffMs = 2000;
        int maxBackoffMs = 30000;
    };

    explicit SipTransport(QObject* parent = nullptr);
    ~SipTransport() override;

    void start(const Settings& settings);
    // Closes the socket; no reconnection afterwards.
    void stop();
    bool isConnected() const { return m_state == State::Connected; }
    State state() const { return m_state; }
    // Each connection gets a new number; 0 when none is up.
    quint64 connectionId() const { return m_state == State::Connected ? m_connectionId : 0; }
    // Sends one SIP message as one frame, its bytes unchanged: a text frame
    // when it is valid UTF-8, else a binary one. False when not connected.
    bool send(const QByteArray& message);
    // Whether `bytes` are valid UTF-8 that a text frame carries unchanged.
    static bool isUtf8(const QByteArray& bytes);
    // The next reconnection delay (for tests and diagnostics).
    int nextBackoffMs() const;
    // The delay after `failures` failed attempts in a row (1 = first).
    static int backoffMs(int failures, int minMs, int maxMs);

signals:
    void stateChanged(SipTransport::State state);
    void messageReceived(const QByteArray& message);
    void error(const QString& text);
    // Every message sent or received, for diagnostics.
    void traffic(bool outgoing, const QByteArray& message);

private:
    void connectNow();
    void onClosed();
    void setState(State s);

    Settings m_settings;
    std::unique_ptr<QWebSocket> m_socket;
    QTimer m_retry;
    State m_state = State::Disconnected;
    bool m_running = false;
    int m_failures = 0;
    quint64 m_connectionId = 0;
};
