#pragma once

#include "support/fakes/held_drafts.h"
#include "data/dao/user_dao.h"
#include "domain/models/message_template_model.h"
#include "domain/repository/message_repository.h"
#include "support/fakes/call_list_fakes.h"
#include "support/fakes/call_start_fakes.h"
#include "support/fakes/domain_user_dao.h"
#include "support/fakes/fake_mercure_rt_manager.h"
#include "utils/app_utils.h"
#include "utils/contact_utils.h"

#include <QColor>
#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStringList>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <functional>
#include <optional>
#include <stdexcept>

// A message repository for one open conversation: message loads and sends
// wait until the test answers them; the checks answer at once with what the
// test set. Every request is kept.
class ConversationRepository : public MessageRepository {
public:
    struct Load {
        QString conversationId;
        MessagePageQuery query;
        Answer<Messages> answer;
    };
    struct Send {
        QString channel, conversationUuid, localNumberUuid;
        QStringList files;
        QString messageUuid, text;
        Answer<std::optional<QString>> answer;
    };
    std::deque<Load> loads;
    std::deque<Send> sends;
    // Drafts as the repository keeps them for the session.
    HeldDrafts drafts;
    quint64 draftSession() const override { return drafts.session(); }
    std::optional<ConversationDraft> draftOf(const QString& key) const override { return drafts.of(key); }
    bool keepDraft(const QString& key, const ConversationDraft& draft, quint64 session) override
    {
        return drafts.keep(key, draft, session);
    }
    QList<QStringList> deletes;
    std::deque<Answer<bool>> deleteAnswers;
    QStringList created;  // "name|number|local number"
    std::optional<QString> createdId = QStringLiteral("cv-new");
    Result<QJsonObject> campaign = Result<QJsonObject>::success(QJsonObject());
    Result<Objects> auth = Result<Objects>::success({});
    Result<Objects> timeouts = Result<Objects>::success({});
    QList<QStringList> timeoutAsks;
    int localCopies = 0;
    bool localFails = false;
    QDateTime localTime = QDateTime(QDate(2024, 6, 3), QTime(15, 0));

    void cleanCache() override {}
    void forgetDrafts() override { drafts.newSession(); }
    void getMessagesFromConversation(const QString& id, MessagePageQuery query, Answer<Messages> answer) override
    {
        loads.push_back({id, query, std::move(answer)});
    }
    Result<Message> sendMessageSmsLocal(const QString& channel, const QStringList& files, const QString& text) override
    {
        if (localFails) return Result<Message>::error(AppError(QStringLiteral("no texting role")));
        Message m;
        m.id = QStringLiteral("local-%1").arg(++localCopies);
        m.direction = QStringLiteral("outbound");
        m.status = QStringLiteral("local_sending");
        m.channel = channel;
        m.messageText = text;
        m.clientDate = localTime;
        QList<Media> medias;
        // Typed by the file's extension, as the repository does.
        for (const QString& f : files)
            medias.append(Media{f, AppUtils::getMimeTypeByExtension(f), f, true});
        m.medias = medias;
        return Result<Message>::success(m);
    }
    void sendMessageSms(const QString& channel, const QString& conversationUuid, const QString& localNumberUuid,
                        const QStringList& files, const QString& messageUuid, const QString& text,
                        Answer<std::optional<QString>> answer) override
    {
        sends.push_back({channel, conversationUuid, localNumberUuid, files, messageUuid, text, std::move(answer)});
    }
    bool deleteThrows = false;
    void deleteMessage(const QStringList& ids, Answer<bool> answer) override
    {
        if (deleteThrows) throw std::runtime_error("the repository broke");
        deletes << ids;
        deleteAnswers.push_back(std::move(answer));
    }
    // With `holdTimeouts` the time-out checks wait in `heldTimeouts`.
    bool holdTimeouts = false;
    std::deque<Answer<Objects>> heldTimeouts;
    void checkProviderTimeOut(const QString&, const QStringList& providers, Answer<Objects> answer) override
    {
        timeoutAsks << providers;
        if (holdTimeouts) heldTimeouts.push_back(std::move(answer));
        else answer(timeouts);
    }
    void checkProviderAuthStatus(Answer<Objects> answer) override { answer(auth); }
    void checkCampaignApprovalStatus(Answer<QJsonObject> answer) override { answer(campaign); }
    void createNewConversation(const QString& name, const QString& number, const QString& localNumberUuid,
                               std::function<void(std::optional<QString>)> done) override
    {
        created << name + QLatin1Char('|') + number + QLatin1Char('|') + localNumberUuid;
        done(createdId);
    }

    // The domain's templates, marked as the repository marks them when no
    // length limit is stored (320 UTF-16 code units).
    QList<MessageTemplateModel> templates;
    void getMessageTemplates(Answer<QList<MessageTemplateModel>> answer) override
    {
        QList<MessageTemplateModel> marked = templates;
        for (MessageTemplateModel& t : marked) t.fits = t.messageText.size() <= 320;
        answer(Result<QList<MessageTemplateModel>>::success(marked));
    }

    void answerLoad(const Result<Messages>& result)
    {
        Load load = std::move(loads.front());
        loads.pop_front();
        load.answer(result);
    }
    void answerLoad(const Messages& messages) { answerLoad(Result<Messages>::success(messages)); }
    void answerSend(const Result<std::optional<QString>>& result)
    {
        Send send = std::move(sends.front());
        sends.pop_front();
        send.answer(result);
    }
};

// The favourite texting number as the test sets it.
class FavouriteCallRepository : public JournalCallRepository {
public:
    using JournalCallRepository::JournalCallRepository;
    Result<std::optional<Destination>> favourite = Result<std::optional<Destination>>::success(defaultNumber("+13055550100"));
    int favouriteReads = 0;
    void getFavoriteDestination(Answer<std::optional<Destination>> answer) override
    {
        ++favouriteReads;
        answer(favourite);
    }
};

// No business contact owns any number, unless the test says so.
class FixedContactUtils : public ContactUtils {
public:
    std::optional<BaseContact> contact;
    void existQuorvixContact(const QString&, Found found) override { found(contact); }
    void existContactInPhone(const QString&, Found found) override { found(std::nullopt); }
    void getPhoneContacts(std::function<void(QList<BaseContact>)> answer) override { answer({}); }
};

// A PNG at `path` of one colour with a grain that does not compress: over
// the size limit of a message attachment, so it is sent as a prepared copy.
inline QString largePicture(const QString& path, QColor colour)
{
    QImage image(1400, 1000, QImage::Format_RGB32);
    QRandomGenerator grain(7);
    const auto near = [&](int v) { return std::clamp(v + int(grain.bounded(41)) - 20, 0, 255); };
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(near(colour.red()), near(colour.green()), near(colour.blue())));
    EXPECT_TRUE(image.save(path, "PNG"));
    EXPECT_GT(QFileInfo(path).size(), 1900000);
    return path;
}

// A message "<id>" of `direction` at `date`; the cursor text is the date's.
inline Message conversationMessage(const QString& id, const QDateTime& date,
                                   std::optional<QString> direction = QStringLiteral("inbound"))
{
    Message m;
    m.id = id;
    m.direction = std::move(direction);
    m.clientDate = date;
    m.createdAt = date.toString(Qt::ISODateWithMs);
    m.messageText = QStringLiteral("text ") + id;
    m.status = QStringLiteral("received");
    m.channel = QStringLiteral("sms");
    return m;
}

// Messages "<prefix><n>" for n from `first`, newest first, a minute apart.
inline QList<Message> conversationMessages(const QString& prefix, int count, int first = 1,
                                           QDateTime newest = QDateTime(QDate(2024, 6, 3), QTime(12, 0)))
{
    QList<Message> out;
    for (int n = first; n < first + count; ++n)
        out.append(conversationMessage(prefix + QString::number(n), newest.addSecs(-60 * (n - 1))));
    return out;
}
