/*
 * Stands in for the message and call repositories with fixed data, so a conversation can be drawn
 * with no server. A page request gets one of two prepared lists through a zero-delay timer, so its
 * answer arrives after the call has returned and needs a running event loop. The campaign,
 * provider and call lookups answer inside the call itself. Both lists are built afresh per
 * request, newest message first, with times counted from nine in the morning of the current day.
 */
#pragma once

// A conversation of every shape the rows draw, answered on the event loop
// from memory: for the screenshot tools of the conversations page and of the
// conversation screen.

#include "domain/repository/call_repository.h"
#include "domain/repository/message_repository.h"
#include "res/strings/custom_localizations_delegate.h"

#include <QDateTime>
#include <QTimer>

// Keeps no history: a message made by sendMessageSmsLocal is handed back but not added to the
// sample, so a later page request does not return it.
class SampleConversation : public MessageRepository {
public:
    // The two public fields are answers a tool can replace before the check is made. Left alone,
    // the campaign check succeeds with an empty object.
    Result<QJsonObject> campaignAnswer = Result<QJsonObject>::success(QJsonObject());
    Objects timeouts;

    void cleanCache() override {}
    void getMessagesFromConversation(const QString& conversation, MessagePageQuery query, Answer<Messages> answer) override
    {
        // The cursor is tested first, so a request for messages older than a known one gets an
        // empty list in either conversation, which ends the paging. Without a cursor, "cv-many"
        // selects the picture list and any other id the general sample.
        const Messages out = query.lastMessageUuid                        ? Messages()
                             : conversation == QLatin1String("cv-many") ? manyPictures()
                                                                        : sample();
        // The callback and the list are captured by value because this call has returned by the
        // time the timer fires.
        QTimer::singleShot(0, [answer, out] { answer(Result<Messages>::success(out)); });
    }
    // A message written now is shown, and its send fails without a connection.
    Result<Message> sendMessageSmsLocal(const QString& channel, const QStringList&, const QString& text) override
    {
        Message m;
        m.id = QStringLiteral("local-1");
        m.direction = QStringLiteral("outbound");
        m.status = QStringLiteral("local_sending");
        m.messageText = text;
        m.channel = channel;
        m.clientDate = QDateTime::currentDateTime();
        return Result<Message>::success(m);
    }
    void sendMessageSms(const QString&, const QString&, const QString&, const QStringList&, const QString&,
                        const QString&, Answer<std::optional<QString>> answer) override
    {
        // The error text is read when the timer fires, not when the send is made, so stringsBase
        // has to point at loaded strings by then.
        QTimer::singleShot(0, [answer] {
            answer(Result<std::optional<QString>>::error(
                AppError(CustomLocalizationsDelegate::stringsBase->notNetworkConnect())));
        });
    }
    void checkCampaignApprovalStatus(Answer<QJsonObject> answer) override { answer(campaignAnswer); }
    void checkProviderAuthStatus(Answer<Objects> answer) override { answer(Result<Objects>::success({})); }
    void checkProviderTimeOut(const QString&, const QStringList&, Answer<Objects> answer) override
    {
        answer(Result<Objects>::success(timeouts));
    }

    // Newest first: yesterday's and today's messages on both sides, every
    // delivery state, a failed send, an undelivered and a scheduled message,
    // a reply, a link, attachments, a sender's name and a long text.
    // A message of many pictures and the answer quoting it.
    static Messages manyPictures();

    static Messages sample()
    {
        const QDateTime now = QDateTime::currentDateTime();
        // Times hang on 9:00 rather than on the present moment, so the clock times in the rows are
        // the same on every run: today.addSecs(420) is 9:07 and yesterday.addSecs(600) is 9:10.
        const QDateTime today(now.date(), QTime(9, 0));
        const QDateTime yesterday = today.addDays(-1);
        Messages oldestFirst;
        int n = 0;
        // Returns a reference to the element inside the list, so that a caller can fill in the
        // rarer fields. The next add may move the elements, so finish with one reference before
        // adding another message.
        const auto add = [&](const QDateTime& at, bool out, const QString& text, const char* status,
                             const char* channel = "sms") -> Message& {
            Message m;
            // Ids follow the order of the calls, from s-0 for the oldest to s-11 for the newest. A
            // message inserted in the middle shifts the ids after it.
            m.id = QStringLiteral("s-%1").arg(n++);
            m.direction = out ? QStringLiteral("outbound") : QStringLiteral("inbound");
            m.status = QString::fromLatin1(status);
            m.messageText = text;
            m.clientDate = at;
            m.channel = QString::fromLatin1(channel);
            oldestFirst.append(m);
            return oldestFirst.last();
        };
        add(yesterday, false, QStringLiteral("Hi! Is the storefront sign ready? We open on Monday."), "received");
        add(yesterday.addSecs(120), false, QStringLiteral("Here is the photo of the wall."), "received").medias =
            QList<Media>{{QStringLiteral("md-1"), QStringLiteral("image/jpeg"),
                          QStringLiteral("https://media.example.com/wall.jpeg"), false}};
        Message& answer = add(yesterday.addSecs(600), true,
                              QStringLiteral("Yes, it will be ready on Friday. The quote is attached."), "read");
        answer.username = QStringLiteral("Dana Demo");
        answer.medias = QList<Media>{{QStringLiteral("md-2"), QStringLiteral("application/pdf"),
                                      QStringLiteral("https://media.example.com/quote.pdf"), false}};
        add(yesterday.addSecs(660), true, QStringLiteral("Call me at 305-555-0177 if anything changes."), "delivered");
        add(today, false, QStringLiteral("Great, thanks!"), "received", "whatsapp");
        Message& reply = add(today.addSecs(60), true, QStringLiteral("You're welcome [@Bruno Baker:u2002]. Installation at 10?"), "sent");
        // The quote is a message of its own with just a text and a name. It repeats the words of
        // s-4 but is not linked to it by id, so a change to one text has to be made in the other
        // too.
        auto quoted = std::make_shared<Message>();
        quoted->messageText = QStringLiteral("Great, thanks!");
        quoted->username = QStringLiteral("Bruno Baker");
        reply.messageReply = quoted;
        add(today.addSecs(120), false, QStringLiteral("See the map"), "received").mPermalinkUrl =
            QStringLiteral("https://www.example.com/maps/storefront-street-42");
        Message& two = add(today.addSecs(180), false, QStringLiteral("Two more photos"), "received");
        two.medias = QList<Media>{{QStringLiteral("md-3"), QStringLiteral("image/png"),
                                   QStringLiteral("https://media.example.com/a.png"), false},
                                  {QStringLiteral("md-4"), QStringLiteral("image/png"),
                                   QStringLiteral("https://media.example.com/b.png"), false}};
        add(today.addSecs(240), true, QStringLiteral("This one could not be delivered."), "3");
        add(today.addSecs(300), true, QStringLiteral("Reminder: installation tomorrow at 10:00."), "pending")
            .scheduled = true;
        // A row that took its text for rich text would swallow the tags here and show bold
        // letters, so this message makes such a mistake visible.
        add(today.addSecs(360), true, QStringLiteral("<b>Not bold</b> & plain text, as written."), "failed");
        add(today.addSecs(420), true, QStringLiteral("On my way"), "local_sending");
        Messages out;
        // The messages are written in reading order above and reversed here, so s-11 comes first,
        // as the newest-first order requires.
        for (auto it = oldestFirst.crbegin(); it != oldestFirst.crend(); ++it) out.append(*it);
        return out;
    }
};

// A message listing 400 pictures, and the answer to it quoting them.
inline SampleConversation::Messages SampleConversation::manyPictures()
{
    const QDateTime today(QDate::currentDate(), QTime(9, 0));
    QList<Media> pictures;
    // Gives shelf-0 to shelf-399, with the number in both the id and the address, so no two
    // pictures share either.
    for (int n = 0; n < 400; ++n)
        pictures.append({QStringLiteral("shelf-%1").arg(n), QStringLiteral("image/jpeg"),
                         QStringLiteral("https://media.example.com/shelf-%1.jpeg").arg(n), false});
    Message listing;
    listing.id = QStringLiteral("many-1");
    listing.direction = QStringLiteral("inbound");
    listing.status = QStringLiteral("received");
    listing.messageText = QStringLiteral("Photos of every shelf");
    listing.clientDate = today;
    listing.channel = QStringLiteral("sms");
    listing.medias = pictures;
    Message answer;
    answer.id = QStringLiteral("many-2");
    answer.direction = QStringLiteral("outbound");
    answer.status = QStringLiteral("read");
    answer.messageText = QStringLiteral("Got them, thanks.");
    answer.clientDate = today.addSecs(300);
    answer.channel = QStringLiteral("sms");
    // Copies the finished listing, so this has to come after its fields are set. The quote then
    // carries the 400 pictures as well, and the name set on the copy does not appear on the
    // listing itself.
    auto quoted = std::make_shared<Message>(listing);
    quoted->username = QStringLiteral("Bruno Baker");
    answer.messageReply = quoted;
    // The answer, at 9:05, goes before the listing of 9:00 to keep the newest first.
    return Messages{answer, listing};
}

// The favourite texting number, known.
class SampleCalls : public CallRepository {
public:
    Result<std::optional<SimPhoneNumber>> getSimPhoneNumber() override
    {
        // An empty optional inside a success means there is no number, which callers can tell
        // apart from a failed lookup.
        return Result<std::optional<SimPhoneNumber>>::success(std::nullopt);
    }
    void myExtension(std::function<void(const std::optional<Extension>&)> done) override { done(std::nullopt); }
    void cleanCache() override {}
    void getFavoriteDestination(Answer<std::optional<Destination>> answer) override
    {
        // Just the uuid is filled in; the other fields keep their defaults.
        Destination d;
        d.destinationUuid = QStringLiteral("dest-1");
        answer(Result<std::optional<Destination>>::success(d));
    }
};
