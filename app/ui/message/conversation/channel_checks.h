#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

// What the service said, when a conversation opened, about sending on its
// channels: whether the texting campaign lets SMS go out, which messaging
// providers are signed in, and which of the conversation's providers have
// timed out (or were opted out of). An answer not received refuses nothing;
// a message sent while a check is on its way waits for its answer.
class ChannelChecks {
public:
    // A check was asked; its answer (or its failure) came.
    void asked() { ++pending_; }
    void answered();
    // Runs `then` once no check asked waits for its answer: now when none
    // does.
    void whenAnswered(std::function<void()> then);
    // Runs what waits now, with the answers come so far (the screen closes).
    void stopWaiting();

    // The campaign answer ({"can_send_messages"}); without that key SMS may go out.
    void setCampaign(const QJsonObject& status);
    void setAuthStatuses(const QList<QJsonObject>& statuses) { auth_ = statuses; }
    void setTimeouts(const QList<QJsonObject>& timeouts) { timeouts_ = timeouts; }
    const QList<QJsonObject>& timeouts() const { return timeouts_; }

    // Why nothing can go out on `channelKey` now, naming the channel as the
    // user knows it ("WhatsApp"); empty when it can.
    QString refusalOf(const QString& channelKey) const;

    // The provider whose checks a channel's message passes: "facebook" is
    // "facebook_messenger", "instagram" and "whatsapp" are themselves,
    // every other channel "none".
    static QString providerOf(const QString& channelKey);

private:
    int pending_ = 0;
    QList<std::function<void()>> waiting_;
    bool canSendMessages_ = true;
    QList<QJsonObject> auth_;
    QList<QJsonObject> timeouts_;
};
