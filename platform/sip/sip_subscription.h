#pragma once

#include "platform/sip/sip_dialog.h"
#include "platform/sip/sip_message.h"

#include <QObject>
#include <QTimer>

#include <optional>

class SipUserAgent;

// A SUBSCRIBE dialog (RFC 6665) of a SipUserAgent: sends the SUBSCRIBE,
// refreshes it before it runs out and takes the NOTIFY requests that
// belong to it.
class SipSubscription : public QObject {
    Q_OBJECT
public:
    enum class State { Pending, Active, Terminated };

    ~SipSubscription() override;

    const QString& target() const { return m_target; }
    const QString& event() const { return m_event; }
    State state() const { return m_state; }
    // Ends the subscription (SUBSCRIBE with Expires 0).
    void unsubscribe();

signals:
    // The subscription ended: refused (statusCode >= 300), terminated by the
    // notifier, or unsubscribed.
    void terminated(int statusCode, const QString& reason);

private:
    friend class SipUserAgent;
    SipSubscription(SipUserAgent* ua, QString target, QString event, QString accept, int expires, QObject* parent);
    void send(int expires);
    bool matches(const SipMessage& notify) const;
    bool onNotify(const SipMessage& notify); // answers and updates state; true = deliver
    void end(int code, const QString& reason);

    SipUserAgent* m_ua;
    QString m_target;
    QString m_event;
    QString m_accept;
    int m_expires;
    State m_state = State::Pending;
    SipMessage m_request;
    std::optional<SipDialog> m_dialog;
    QString m_callId;
    QString m_localTag;
    quint32 m_cseq = 0;
    QTimer m_refresh;
};
