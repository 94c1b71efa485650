#pragma once

#include "domain/repository/message_repository.h"

#include <QDateTime>
#include <QJsonObject>
#include <QStringList>

#include <deque>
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
    QString lastTerm;
    Threads held;  // what getConversationEntriesFromCache() answers

    Result<bool> pinAnswer = Result<bool>::success(true);
    Result<bool> unreadAnswer = Result<bool>::success(true);
    Result<bool> deleteAnswer = Result<bool>::success(true);
    bool holdActions = false;
    std::deque<std::function<void()>> heldActions;
    QStringList pinned, markedUnread;
    QList<QStringList> deleted;

    int unreadCount = 0;
    int countReads = 0;
    Result<QJsonObject> campaign = Result<QJsonObject>::success(QJsonObject());

    void cleanCache() override {}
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
        deleted << ids;
        reply(deleteAnswer, std::move(answer));
    }
    void checkCampaignApprovalStatus(Answer<QJsonObject> answer) override { answer(campaign); }

    // Answers the list request at `position` (0: the oldest waiting).
    void answer(size_t position, const Result<Threads>& result)
    {
        auto request = std::move(requests.at(position));
        requests.erase(requests.begin() + static_cast<long>(position));
        request.answer(result);
    }
    void answerOldest(const Result<Threads>& result) { answer(0, result); }
    void runHeldActions()
    {
        while (!heldActions.empty()) {
            auto action = std::move(heldActions.front());
            heldActions.pop_front();
            action();
        }
    }

private:
    void reply(const Result<bool>& result, Answer<bool> answer)
    {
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
    t.lastMessageDate = QDateTime(QDate(2024, 6, 3), QTime(14, 5));
    return t;
}

inline MessageRepository::Threads conversations(const QStringList& ids)
{
    MessageRepository::Threads out;
    for (const QString& id : ids) out << conversation(id, id.startsWith(QLatin1Char('p')));
    return out;
}
