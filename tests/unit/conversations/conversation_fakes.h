/*
 * Stands in for the message repository in tests and builds the threads they show. A list request
 * is parked in a queue with its callback until the test calls answer() or answerOldest(), so
 * replies can come late or out of order. Pin, unread and delete calls note their ids first, then
 * pass through reply(), which answers on the spot or queues the answer for runHeldActions(). The
 * results are plain fields that a test sets before the call that reads them. The free functions at
 * the end make a single thread, a list from ids and a varied sample set.
 */
#pragma once

#include "support/fakes/held_drafts.h"
#include "domain/repository/message_repository.h"
#include "utils/rx/publish_subject.h"

#include <QDateTime>
#include <QJsonObject>
#include <QStringList>

#include <deque>
#include <map>
#include <functional>
#include <optional>

// A message repository whose list requests wait until the test answers
// them, in any order; the row actions answer at once with the results set
// by the test (or wait, with `holdActions`). Every call is counted.
class HeldMessageRepository : public MessageRepository {
public:
    struct ListRequest {
        QString term;
        ConversationQuery query;
        Answer<Threads> answer;
    };
    std::deque<ListRequest> requests;
    // Returned by lastSearchTerm() as it stands: getConversationEntries() stores its term in the
    // request and leaves this alone, so a test that needs a remembered term sets it here.
    QString lastTerm;
    Threads held;  // what getConversationEntriesFromCache() answers

    Result<bool> pinAnswer = Result<bool>::success(true);
    Result<bool> unreadAnswer = Result<bool>::success(true);
    Result<bool> deleteAnswer = Result<bool>::success(true);
    bool holdActions = false;
    std::deque<std::function<void()>> heldActions;
    QStringList pinned, markedUnread;
    QList<QStringList> deleted;

    // Set by the test alone: marking a thread unread or deleting one does not change it.
    int unreadCount = 0;
    int countReads = 0;
    Result<QJsonObject> campaign = Result<QJsonObject>::success(QJsonObject());

    void cleanCache() override {}
    void forgetDrafts() override { drafts.newSession(); }
    // Drafts as the repository keeps them for the session.
    HeldDrafts drafts;
    quint64 draftSession() const override { return drafts.session(); }
    std::optional<ConversationDraft> draftOf(const QString& key) const override { return drafts.of(key); }
    bool keepDraft(const QString& key, const ConversationDraft& draft, quint64 session) override
    {
        return drafts.keep(key, draft, session);
    }
    QString lastSearchTerm() const override { return lastTerm; }
    Threads getConversationEntriesFromCache() const override { return held; }
    void getConversationEntries(const QString& term, ConversationQuery query, Answer<Threads> answer) override
    {
        requests.push_back({term, query, std::move(answer)});
    }
    void getCountUnreadThread(std::function<void(int)> done) override
    {
        ++countReads;
        done(unreadCount);
    }
    void pinUnpinMessageThread(const QString& id, Answer<bool> answer) override
    {
        pinned << id;
        reply(pinAnswer, std::move(answer));
    }
    void markAsUnread(const QString& id, Answer<bool> answer) override
    {
        markedUnread << id;
        reply(unreadAnswer, std::move(answer));
    }
    void deleteThread(const QStringList& ids, Answer<bool> answer) override
    {
        // One entry per call, not per id: deleting a and b together, then c, leaves two lists, {a,
        // b} and {c}. It is added before the reply, so a delete that fails or is held shows here
        // too.
        deleted << ids;
        reply(deleteAnswer, std::move(answer));
    }
    void checkCampaignApprovalStatus(Answer<QJsonObject> answer) override { answer(campaign); }
    // An open conversation (the detail pane) finds no messages.
    void getMessagesFromConversation(const QString&, MessagePageQuery, Answer<Messages> answer) override
    {
        answer(Result<Messages>::success({}));
    }
    void checkProviderAuthStatus(Answer<Objects> answer) override { answer(Result<Objects>::success({})); }
    // What the test says happened to a conversation.
    PublishSubject<ConversationChange> changes;
    Subscription listenConversationChanges(std::function<void(const ConversationChange&)> listener) override
    {
        return changes.listen(std::move(listener));
    }

    // Answers the list request at `position` (0: the oldest waiting).
    void answer(size_t position, const Result<Threads>& result)
    {
        // Taken out of the queue before its callback runs, since the callback may ask for the list
        // again and push to the same deque. Later requests move down by one: with three waiting,
        // answering position 1 turns the former position 2 into 1. A position past the end throws
        // std::out_of_range.
        auto request = std::move(requests.at(position));
        requests.erase(requests.begin() + static_cast<long>(position));
        request.answer(result);
    }
    void answerOldest(const Result<Threads>& result) { answer(0, result); }
    void runHeldActions()
    {
        // The queue is checked anew after each action, so one queued while another runs is also
        // run in this call, oldest first.
        while (!heldActions.empty()) {
            auto action = std::move(heldActions.front());
            heldActions.pop_front();
            action();
        }
    }

private:
    void reply(const Result<bool>& result, Answer<bool> answer)
    {
        // Captured by value: a held reply keeps the result that was set when the row action was
        // called, even if the test changes pinAnswer afterwards, and the callback must outlive
        // this call's parameters.
        auto action = [result, answer] { answer(result); };
        if (holdActions) heldActions.push_back(action);
        else action();
    }
};

// A conversation "<id>" with "Name <id>" and a number, unread and pinned
// as asked.
inline MessageThread conversation(const QString& id, bool pinned = false, int unread = 0)
{
    MessageThread t;
    t.id = id;
    t.externalName = QStringLiteral("Name ") + id;
    t.externalPhoneNumber = QStringLiteral("3055550100");
    t.isPinned = pinned;
    t.totalUnread = unread;
    t.hasInbound = true;
    // The same fixed date for each thread, so a test cannot tell them apart by date unless it sets
    // its own.
    t.lastMessageDate = QDateTime(QDate(2024, 6, 3), QTime(14, 5));
    return t;
}

inline MessageRepository::Threads conversations(const QStringList& ids)
{
    MessageRepository::Threads out;
    // An id starting with "p" makes a pinned thread: {"p1", "a"} gives p1 pinned and a not, both
    // with no unread messages.
    for (const QString& id : ids) out << conversation(id, id.startsWith(QLatin1Char('p')));
    return out;
}

// One thread of each shape the rows draw.
inline QList<MessageThread> sampleThreads()
{
    // Read once, so the threads keep exact distances from each other. The ages are in seconds
    // before now: 300 is five minutes, 90000 is 25 hours and 40000000 is about 463 days.
    const QDateTime now = QDateTime::currentDateTime();
    struct Sample {
        const char* name;
        const char* number;
        const char* text;
        const char* channel;
        int unread;
        bool marked;
        bool pinned;
        const char* photo;
        qint64 ago;
    } samples[] = {
        {"Ann Lee", "2125550142", "See you at ten, the room is booked", "sms", 3, false, true, "", 300},
        {"Northwind Traders International Holdings", "3055550177",
         "Thanks for the quick answer, we will send the signed papers tomorrow morning", "whatsapp", 120, false, false,
         "https://photos.example.com/northwind.jpg", 4000},
        {"", "7185550199", "Is the order ready?\nI can come by later", "facebook", 0, true, false, "", 90000},
        {"<b>Bold</b> & Co", "4155550188", "<i>not italic</i>", "instagram", 0, false, true, "", 200000},
        {"Carla Campos", "6465550101", "", "google_review", 0, false, false, "https://photos.example.com/missing.jpg",
         400000},
        {"Live visitor", "", "Hello, anyone there?", "livechat", 99, false, false, "", 3000000},
        {"+1 786 555 0123", "7865550123", "Ok", "telegram", 0, false, false, "", 40000000},
    };
    QList<MessageThread> out;
    int n = 0;
    for (const Sample& s : samples) {
        MessageThread t;
        t.id = QStringLiteral("t-%1").arg(n++);
        // An empty sample text leaves the field as a new MessageThread has it, instead of storing
        // an empty string; the number and photo below follow the same rule.
        if (*s.name) t.externalName = QString::fromUtf8(s.name);
        if (*s.number) t.externalPhoneNumber = QString::fromLatin1(s.number);
        t.lastMessageText = QString::fromUtf8(s.text);
        t.lastMessageChannel = QString::fromLatin1(s.channel);
        t.lastMessageDate = now.addSecs(-s.ago);
        t.totalUnread = s.unread;
        t.markedUnread = s.marked;
        t.isPinned = s.pinned;
        t.hasInbound = true;
        if (*s.photo) t.profilePhoto = QString::fromLatin1(s.photo);
        // n was already raised when the id was made, so the odd values belong to t-0, t-2, t-4 and
        // t-6: those four get a local number, the other three do not.
        if (n % 2) t.localPhoneNumber = QStringLiteral("3055550100");
        out.append(t);
    }
    return out;
}
