#pragma once

#include "platform/sip/sip_message.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <functional>

// A plain-WebSocket SIP peer on loopback for unit tests of the user agent:
// it records what the agent sends, answers REGISTER with 200 unless told
// otherwise, and sends whatever a test hands it.
class FakeSipServer : public QObject {
public:
    FakeSipServer();
    QString url() const;
    // Every message received, in order.
    QList<SipMessage> received;
    // Every frame received, as it came.
    struct Frame {
        bool binary = false;
        QByteArray bytes;
    };
    QList<Frame> frames;
    // Decides the answer to a request; return false to leave it unanswered.
    std::function<bool(const SipMessage&)> onRequest;
    bool autoRegister = true;

    void send(const QByteArray& raw);
    void send(const SipMessage& m) { send(m.serialise()); }
    void respond(const SipMessage& request, int code, const std::function<void(SipMessage&)>& fill = {});
    // The index of the first received message at or after `from` matching.
    int find(const std::function<bool(const SipMessage&)>& match, int from = 0) const;
    int waitFor(const std::function<bool(const SipMessage&)>& match, int from = 0, int timeoutMs = 5000);
    void dropClient();
    // Whether the agent's WebSocket is open.
    bool clientConnected() const;

private:
    void onFrame(const QByteArray& bytes, bool binary);
    QWebSocketServer m_server;
    QPointer<QWebSocket> m_client;
};

// Matchers.
std::function<bool(const SipMessage&)> isRequest(const QString& method);
std::function<bool(const SipMessage&)> isResponse(int code, const QString& cseqMethod);
