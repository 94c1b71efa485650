#pragma once

#include "data/dao/message_dao.h"

#include <QStringList>

#include <memory>

class BaseDAO;

class MessageDAOImpl : public MessageDAO {
public:
    static constexpr int kConversationRows = 30;
    // Up to this many message rows are decoded on the calling thread.
    static constexpr int kDecodeOnCallerRows = 50;

    explicit MessageDAOImpl(std::shared_ptr<BaseDAO> baseDao);

    bool insertConversations(const QList<MessageThread>& threads) override;
    QList<MessageThread> getConversation(const QString& term) override;
    bool updateMessageThread(const MessageThread& thread) override;
    void getMessages(const QString& conversationId, std::function<void(Messages)> done,
                     std::function<void(const AppError&)> failed) override;

    // Decodes message rows ("definition" texts) and sorts them newest
    // first. Touches no shared state: it runs on the worker too.
    static Messages decodeMessages(const QStringList& definitions);

private:
    std::shared_ptr<BaseDAO> baseDao_;
};
