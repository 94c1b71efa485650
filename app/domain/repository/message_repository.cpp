#include "domain/repository/message_repository.h"

#include <QTimer>

#include <stdexcept>
#include <string>

namespace {

template <class T>
void failLater(const MessageRepository::Answer<T>& answer, const AppError& error)
{
    QTimer::singleShot(0, [answer, error] {
        if (answer) answer(Result<T>::error(error));
    });
}

template <class T>
void answerLater(const std::function<void(T)>& done, T value)
{
    QTimer::singleShot(0, [done, value] {
        if (done) done(value);
    });
}

} // namespace

AppError MessageRepository::notProvided(const char* operation)
{
    return AppError::of(std::logic_error(std::string("message repository without ") + operation));
}

void MessageRepository::getConversationEntries(const QString&, ConversationQuery, Answer<Threads> answer)
{
    failLater(answer, notProvided("getConversationEntries"));
}

MessageRepository::Threads MessageRepository::getConversationEntriesFromCache() const
{
    return {};
}

QString MessageRepository::lastSearchTerm() const
{
    return QString();
}

double MessageRepository::scrollPosition() const
{
    return 0;
}

void MessageRepository::setScrollPosition(double) {}

void MessageRepository::forgetDrafts() {}

quint64 MessageRepository::draftSession() const
{
    return 0;
}

std::optional<ConversationDraft> MessageRepository::draftOf(const QString&) const
{
    return std::nullopt;
}

bool MessageRepository::keepDraft(const QString&, const ConversationDraft&, quint64)
{
    return false;
}

void MessageRepository::getCountUnreadThread(std::function<void(int)> done)
{
    answerLater(done, 0);
}

Subscription MessageRepository::listenConversationChanges(std::function<void(const ConversationChange&)>)
{
    return {};
}

MessageRepository::Threads MessageRepository::setNewMessageEventFromRealTime(const QJsonObject&)
{
    return {};
}

void MessageRepository::pinUnpinMessageThread(const QString&, Answer<bool> answer)
{
    failLater(answer, notProvided("pinUnpinMessageThread"));
}

void MessageRepository::markAsUnread(const QString&, Answer<bool> answer)
{
    failLater(answer, notProvided("markAsUnread"));
}

void MessageRepository::deleteThread(const QStringList&, Answer<bool> answer)
{
    failLater(answer, notProvided("deleteThread"));
}

void MessageRepository::getMessagesFromConversation(const QString&, MessagePageQuery, Answer<Messages> answer)
{
    failLater(answer, notProvided("getMessagesFromConversation"));
}

std::shared_ptr<QList<Media>> MessageRepository::conversationMedias()
{
    return std::make_shared<QList<Media>>();
}

Result<Message> MessageRepository::sendMessageSmsLocal(const QString&, const QStringList&, const QString&)
{
    return Result<Message>::error(notProvided("sendMessageSmsLocal"));
}

void MessageRepository::sendMessageSms(const QString&, const QString&, const QString&, const QStringList&,
                                       const QString&, const QString&, Answer<std::optional<QString>> answer)
{
    failLater(answer, notProvided("sendMessageSms"));
}

void MessageRepository::deleteMessage(const QStringList&, Answer<bool> answer)
{
    failLater(answer, notProvided("deleteMessage"));
}

void MessageRepository::checkProviderTimeOut(const QString&, const QStringList&, Answer<Objects> answer)
{
    failLater(answer, notProvided("checkProviderTimeOut"));
}

void MessageRepository::checkProviderAuthStatus(Answer<Objects> answer)
{
    failLater(answer, notProvided("checkProviderAuthStatus"));
}

void MessageRepository::checkCampaignApprovalStatus(Answer<QJsonObject> answer)
{
    failLater(answer, notProvided("checkCampaignApprovalStatus"));
}

void MessageRepository::createNewConversation(const QString&, const QString&, const QString&,
                                              std::function<void(std::optional<QString>)> done)
{
    answerLater<std::optional<QString>>(done, std::nullopt);
}

void MessageRepository::getMessageTemplates(Answer<QList<MessageTemplateModel>> answer)
{
    failLater(answer, notProvided("getMessageTemplates"));
}

void MessageRepository::changeFavoriteNumber(const Destination&, const QList<Destination>&,
                                             const QList<std::optional<Extension>>&, Answer<bool> answer)
{
    failLater(answer, notProvided("changeFavoriteNumber"));
}
