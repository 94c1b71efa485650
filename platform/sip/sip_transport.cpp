#include "platform/sip/sip_transport.h"

#include "platform/sip/sip_message_parser.h"
#include "platform/sip/tls_trust.h"

#include <QNetworkRequest>
#include <QStringDecoder>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>

SipTransport::SipTransport(QObject* parent) : QObject(parent)
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &SipTransport::connectNow);
}

SipTransport::~SipTransport()
{
    m_running = false;
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void SipTransport::start(const Settings& settings)
{
    stop();
    m_settings = settings;
    m_running = true;
    m_failures = 0;
    connectNow();
}

void SipTransport::stop()
{
    m_running = false;
    m_retry.stop();
    if (m_socket) {
        QWebSocket* s = m_socket.release();
        s->disconnect(this);
        s->close();
        s->deleteLater();
    }
    setState(State::Disconnected);
}

bool SipTransport::isUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    // The decoder drops a leading byte-order mark; the round trip shows it.
    return !decoder.hasError() && text.toUtf8() == bytes;
}

int SipTransport::backoffMs(int failures, int minMs, int maxMs)
{
    qint64 d = minMs;
    for (int i = 1; i < failures && d < maxMs; ++i) d *= 2;
    return int(qMin<qint64>(d, maxMs));
}

int SipTransport::nextBackoffMs() const
{
    return backoffMs(m_failures, m_settings.minBackoffMs, m_settings.maxBackoffMs);
}

bool SipTransport::send(const QByteArray& message)
{
    if (m_state != State::Connected || !m_socket) return false;
    emit traffic(true, message);
    // The bytes go out exactly as counted (Content-Length): a text frame
    // carries UTF-8 only, so a message that is not valid UTF-8 (a binary
    // body) goes in a binary frame (RFC 7118 section 5) instead of being
    // rewritten on the way.
    if (isUtf8(message)) return m_socket->sendTextMessage(QString::fromUtf8(message)) >= 0;
    return m_socket->sendBinaryMessage(message) >= 0;
}

void SipTransport::connectNow()
{
    if (!m_running) return;
    if (m_socket) {
        QWebSocket* s = m_socket.release();
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
    m_socket = std::make_unique<QWebSocket>(m_settings.origin);
    // No SIP message is larger than the parser takes: refuse to buffer more.
    m_socket->setMaxAllowedIncomingMessageSize(SipMessageParser::kMaxMessageSize);
    m_socket->setMaxAllowedIncomingFrameSize(SipMessageParser::kMaxMessageSize);
    m_socket->setSslConfiguration(TlsTrust::verifiedConfiguration(m_settings.extraCaCertificates));
    connect(m_socket.get(), &QWebSocket::connected, this, [this] {
        if (m_socket->subprotocol() != QLatin1String("sip")) {
            emit error(QStringLiteral("the server did not accept the WebSocket subprotocol \"sip\""));
            m_socket->abort();
            return;
        }
        m_failures = 0;
        ++m_connectionId;
        setState(State::Connected);
    });
    connect(m_socket.get(), &QWebSocket::disconnected, this, &SipTransport::onClosed);
    connect(m_socket.get(), &QWebSocket::textMessageReceived, this,
            [this](const QString& m) {
                const QByteArray data = m.toUtf8();
                emit traffic(false, data);
                emit messageReceived(data);
            });
    connect(m_socket.get(), &QWebSocket::binaryMessageReceived, this,
            [this](const QByteArray& m) {
                emit traffic(false, m);
                emit messageReceived(m);
            });
    connect(m_socket.get(), QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
            [this](QAbstractSocket::SocketError) {
                if (!m_socket) return;
                emit error(m_socket->errorString());
                if (m_socket->state() == QAbstractSocket::UnconnectedState) onClosed();
            });
    connect(m_socket.get(), &QWebSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
        QStringList texts;
        for (const QSslError& e : errors) texts << e.errorString();
        emit error(QStringLiteral("TLS: ") + texts.join(QStringLiteral("; ")));
    });
    QNetworkRequest request(m_settings.url);
    QWebSocketHandshakeOptions options;
    options.setSubprotocols({QStringLiteral("sip")});
    setState(State::Connecting);
    m_socket->open(request, options);
}

void SipTransport::onClosed()
{
    setState(State::Disconnected);
    if (!m_running || m_retry.isActive()) return;
    ++m_failures;
    m_retry.start(nextBackoffMs());
}

void SipTransport::setState(State s)
{
    if (m_state == s) return;
    m_state = s;
    emit stateChanged(s);
}
