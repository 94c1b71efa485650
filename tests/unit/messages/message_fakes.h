#pragma once

#include "access/access_manager.h"
#include "data/api/message_api.h"
#include "data/dao/message_dao.h"
#include "data/dao/token_dao.h"
#include "data/dao/user_dao.h"
#include "domain/exceptions/database_exception.h"
#include "support/fakes/domain_user_dao.h"
#include "support/fakes/fake_access_manager.h"
#include "support/fakes/fake_network_status_handler.h"
#include "support/fakes/memory_token_dao.h"
#include "utils/logger.h"

#include <QJsonDocument>
#include <QTimer>

#include <deque>
#include <optional>

#include <gtest/gtest.h>

// A JSON object written in the test as text.
inline QJsonObject jsonObject(const char* text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    EXPECT_TRUE(doc.isObject()) << text;
    return doc.object();
}

// Every request is held until the test answers it (ok or fail), so a test
// decides what the service says and in which order.
class FakeMessageApi : public MessageAPI {
public:
    template <class T>
    struct Pending {
        Answer<T> ok;
        OnFailure fail;
    };
    struct ListRequest : Pending<QList<MessageThread>> {
        QString domain;
        int itemsPerPage;
        QString term;
        std::optional<ConversationCursor> cursor;
        bool unread;
        std::optional<MessageFilterType> filter;
    };
    struct MessagesRequest : Pending<QList<Message>> {
        QString domain, conversationId;
        std::optional<QString> lastMessageDate, lastMessageUuid;
    };
    struct FlagRequest : Pending<bool> {
        QString domain, threadId;
        QStringList ids;
    };
    struct ObjectRequest : Pending<QJsonObject> {
        QString first, second;  // the request's two texts (file and domain, conversation and provider, ...)
        QJsonObject body;
    };

    void getConversationEntries(const QString& domainUuid, int itemsPerPage, const QString& searchTerm,
                                const std::optional<ConversationCursor>& cursor, bool unread,
                                std::optional<MessageFilterType> filter, Answer<QList<MessageThread>> answer,
                                OnFailure failed) override
    {
        ListRequest r;
        r.ok = std::move(answer);
        r.fail = std::move(failed);
        r.domain = domainUuid;
        r.itemsPerPage = itemsPerPage;
        r.term = searchTerm;
        r.cursor = cursor;
        r.unread = unread;
        r.filter = filter;
        lists.push_back(std::move(r));
    }
    void getMessagesFromConversation(const QString& domainUuid, const QString& conversationId, int,
                                     const std::optional<QString>& lastMessageDate,
                                     const std::optional<QString>& lastMessageUuid, Answer<QList<Message>> answer,
                                     OnFailure failed) override
    {
        MessagesRequest r;
        r.ok = std::move(answer);
        r.fail = std::move(failed);
        r.domain = domainUuid;
        r.conversationId = conversationId;
        r.lastMessageDate = lastMessageDate;
        r.lastMessageUuid = lastMessageUuid;
        messages.push_back(std::move(r));
    }
    void getTotalUnread(const QString&, Answer<int> answer, OnFailure failed) override
    {
        totals.push_back({std::move(answer), std::move(failed)});
    }
    void deleteThread(const QStringList& threadIds, const QString& domainUuid, Answer<bool> answer,
                      OnFailure failed) override
    {
        deletes.push_back(flag(domainUuid, QString(), threadIds, std::move(answer), std::move(failed)));
    }
    void pinMessageThread(const QString& domainUuid, const QString& threadId, Answer<bool> answer,
                          OnFailure failed) override
    {
        pins.push_back(flag(domainUuid, threadId, {}, std::move(answer), std::move(failed)));
    }
    void markMessageThreadAsUnread(const QString& domainUuid, const QString& threadId, Answer<bool> answer,
                                   OnFailure failed) override
    {
        unreads.push_back(flag(domainUuid, threadId, {}, std::move(answer), std::move(failed)));
    }
    void uploadMedia(const QString& file, const QString& domainUuid, Answer<QJsonObject> answer,
                     OnFailure failed) override
    {
        uploads.push_back(object(file, domainUuid, {}, std::move(answer), std::move(failed)));
    }
    void sendMessageSms(const QJsonObject& body, Answer<QJsonObject> answer, OnFailure failed) override
    {
        sends.push_back(object({}, {}, body, std::move(answer), std::move(failed)));
    }
    void deleteMessage(const QStringList& messageIds, const QString& domainUuid, Answer<bool> answer,
                       OnFailure failed) override
    {
        messageDeletes.push_back(flag(domainUuid, QString(), messageIds, std::move(answer), std::move(failed)));
    }
    void checkProviderTimeOut(const QString& conversationId, const QString& provider, Answer<QJsonObject> answer,
                              OnFailure failed) override
    {
        timeouts.push_back(object(conversationId, provider, {}, std::move(answer), std::move(failed)));
    }
    void checkProviderAuthStatus(const QString& domainUuid, const QString& provider, Answer<QJsonObject> answer,
                                 OnFailure failed) override
    {
        authStatuses.push_back(object(domainUuid, provider, {}, std::move(answer), std::move(failed)));
    }
    void checkCampaignApprovalStatus(const QString& domainUuid, Answer<QJsonObject> answer,
                                     OnFailure failed) override
    {
        campaigns.push_back(object(domainUuid, {}, {}, std::move(answer), std::move(failed)));
    }
    void getConversationsByExternalNumber(const QString&, const QString&, Answer<QList<QJsonObject>> answer,
                                          OnFailure failed) override
    {
        lookups.push_back({std::move(answer), std::move(failed)});
    }
    void createNewConversation(const QString& domainUuid, const QString& provider, const QString&,
                               const QString& externalPhoneNumber, const QString&, Answer<QJsonObject> answer,
                               OnFailure failed) override
    {
        creates.push_back(object(domainUuid, provider + QLatin1Char(' ') + externalPhoneNumber, {}, std::move(answer),
                                 std::move(failed)));
    }
    void getMessageTemplates(Answer<QList<MessageTemplateModel>> answer, OnFailure failed) override
    {
        templates.push_back({std::move(answer), std::move(failed)});
    }
    void changeFavoriteNumber(const QJsonObject& profile, Answer<bool> answer, OnFailure failed) override
    {
        profiles.push_back(object({}, {}, profile, [answer](QJsonObject) { answer(true); }, std::move(failed)));
    }

    std::deque<ListRequest> lists;
    std::deque<MessagesRequest> messages;
    std::deque<Pending<int>> totals;
    std::deque<FlagRequest> deletes, pins, unreads, messageDeletes;
    std::deque<ObjectRequest> uploads, sends, timeouts, authStatuses, campaigns, creates, profiles;
    std::deque<Pending<QList<QJsonObject>>> lookups;
    std::deque<Pending<QList<MessageTemplateModel>>> templates;

private:
    static FlagRequest flag(const QString& domain, const QString& threadId, const QStringList& ids,
                            Answer<bool> answer, OnFailure failed)
    {
        FlagRequest r;
        r.ok = std::move(answer);
        r.fail = std::move(failed);
        r.domain = domain;
        r.threadId = threadId;
        r.ids = ids;
        return r;
    }
    static ObjectRequest object(const QString& first, const QString& second, const QJsonObject& body,
                                Answer<QJsonObject> answer, OnFailure failed)
    {
        ObjectRequest r;
        r.ok = std::move(answer);
        r.fail = std::move(failed);
        r.first = first;
        r.second = second;
        r.body = body;
        return r;
    }
};

// The cache table in memory, with the real DAO's term rule.
class FakeMessageDao : public MessageDAO {
public:
    bool insertConversations(const QList<MessageThread>& threads) override
    {
        if (failing) throw DatabaseException(QStringLiteral("disk full"));
        table = threads;
        ++fullWrites;
        return true;
    }
    QList<MessageThread> getConversation(const QString& term) override
    {
        if (failing) throw DatabaseException(QStringLiteral("disk full"));
        QList<MessageThread> out;
        for (const MessageThread& t : table) {
            const bool match = term.isEmpty() || (t.externalName && t.externalName->toUpper().contains(term.toUpper()))
                            || (t.externalPhoneNumber && t.externalPhoneNumber->contains(term));
            if (match && out.size() < 30) out.append(t);
        }
        return out;
    }
    bool updateMessageThread(const MessageThread& thread) override
    {
        if (failing) throw DatabaseException(QStringLiteral("disk full"));
        updates.append(thread);
        return true;
    }
    void getMessages(const QString& conversationId, std::function<void(Messages)> done,
                     std::function<void(const AppError&)>) override
    {
        const Messages found = cached.value(conversationId);
        QTimer::singleShot(0, [done, found] { done(found); });
    }

    QList<MessageThread> table;
    QList<MessageThread> updates;
    QHash<QString, Messages> cached;
    int fullWrites = 0;
    bool failing = false;
};

// Only the current domain and the stored user are of use here.
class FakeMessageUserDao : public DomainUserDao {
public:
    FakeMessageUserDao() : DomainUserDao(QStringLiteral("dom-1")) {}
    std::optional<User> getUser() override { return user; }
    void saveUser(const User& u) override { user = u; }
    void removeStoredUser() override { user.reset(); }

    std::optional<User> user;
};

class RecordingMessageLogger : public Logger {
public:
    void log(const QString&) override {}
    void error(const QString& report) override { errors << report; }
    QStringList errors;
};

// The ids of a list of threads, in order ("?" for a thread without one).
inline QStringList ids(const QList<MessageThread>& list)
{
    QStringList out;
    for (const MessageThread& t : list) out << t.id.value_or(QStringLiteral("?"));
    return out;
}
