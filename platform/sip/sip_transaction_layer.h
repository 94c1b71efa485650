#pragma once

#include "platform/sip/sip_message.h"

#include <QHash>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class SipTransport;

// Client and server transactions (RFC 3261 section 17) over the reliable
// WebSocket transport: nothing is retransmitted, timers B/F (64*T1) bound
// every client transaction (an INVITE with a provisional answer gets
// longer), the ACK of a non-2xx INVITE answer is sent here, and a server
// transaction answers a retransmitted request with its last response.
// Responses go back only over the connection the request came on.
class SipTransactionLayer : public QObject {
    Q_OBJECT
public:
    using ResponseHandler = std::function<void(const SipMessage& response)>;
    static constexpr int kT1Ms = 500;
    static constexpr int kTimeoutMs = 64 * kT1Ms;
    // An INVITE that had a provisional answer may ring for minutes; its end
    // comes from the far side (a proxy gives up after 3 min) or a CANCEL.
    // This bound only keeps a lost one from waiting forever.
    static constexpr int kInviteProceedingMs = 4 * 60 * 1000;

    SipTransactionLayer(SipTransport* transport, QString viaHost, QObject* parent = nullptr);
    ~SipTransactionLayer() override;

    // Sends a request in a new client transaction. Without a Via one is
    // added with a fresh branch. The handler sees every response; a timeout
    // or a transport failure reaches it as a local 408 or 503 (never from
    // inside this call). Answers the request as sent.
    SipMessage sendRequest(SipMessage request, ResponseHandler handler);
    // Sends an ACK for a 2xx (outside any transaction).
    void sendAck(SipMessage ack);
    // Answers a request received here; To gets `toTag` when it has none.
    void sendResponse(const SipMessage& request, int code, const QString& reason, const QString& toTag = {},
                      const std::function<void(SipMessage&)>& fill = {});
    // Whether a final response went out for this INVITE server transaction.
    bool inviteAnswered(const SipMessage& invite) const;
    // Whether another server transaction runs for a request with the same
    // Call-ID, From tag and CSeq that came by another path (another top
    // Via branch): a looped or merged request (RFC 3261 section 8.2.2.2).
    bool isLoopedRequest(const SipMessage& request) const;
    // Drops every transaction without calling the handlers.
    void clear();
    // Whether a client transaction still waits for its final answer.
    bool hasPendingClients() const { return !m_clients.isEmpty(); }

    static QString newBranch();
    static QString randomToken(int bytes = 8);
    static QString reasonPhrase(int code);

signals:
    // A new request (not a retransmission; ACKs of 2xx included).
    void requestReceived(const SipMessage& request);
    // A response that matches no transaction (a stray 2xx of an INVITE).
    void strayResponse(const SipMessage& response);
    void parseError(const QString& error);
    // A client transaction ended (after its handler ran).
    void clientFinished();

private:
    struct Client;
    struct Server;
    void onMessage(const QByteArray& data);
    void finishClient(const QString& key, const SipMessage& response);
    void failLater(const QString& key, int code, const QString& reason);

    SipTransport* m_transport;
    QString m_viaHost;
    QHash<QString, std::shared_ptr<Client>> m_clients;
    QHash<QString, std::shared_ptr<Server>> m_servers;
};
