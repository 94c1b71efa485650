#pragma once

#include "access/access_manager.h"
#include "domain/repository/call_repository.h"
#include "support/fakes/fake_access_manager.h"

#include <QDateTime>

#include <deque>
#include <functional>

// A call repository whose list requests wait until the test answers them,
// in any order, so paging, searching and refreshing can overlap.
class HeldCallRepository : public CallRepository {
public:
    struct CallRequest {
        QString text;
        bool isPaginate;
        bool refresh;
        Answer<CallList> answer;
    };
    struct VoiceMailRequest {
        QString text;
        bool isPaginate;
        bool refresh;
        Answer<VoiceMailList> answer;
    };
    std::deque<CallRequest> callRequests;
    std::deque<VoiceMailRequest> voiceMailRequests;
    QString lastCalls;
    QString lastVoiceMails;
    QStringList blocked;
    QStringList unblocked;
    QStringList outgoing;  // numbers of the VoIP calls asked for
    Result<bool> blockAnswer = Result<bool>::success(true);

    Result<std::optional<SimPhoneNumber>> getSimPhoneNumber() override
    {
        return Result<std::optional<SimPhoneNumber>>::success(std::nullopt);
    }
    void myExtension(std::function<void(const std::optional<Extension>&)> done) override { done(std::nullopt); }
    void cleanCache() override {}
    void getCalls(const QString& text, Answer<CallList> answer, bool isPaginate, bool refresh) override
    {
        callRequests.push_back({text, isPaginate, refresh, std::move(answer)});
    }
    void getVoiceMails(const QString& text, Answer<VoiceMailList> answer, bool isPaginate, bool refresh) override
    {
        voiceMailRequests.push_back({text, isPaginate, refresh, std::move(answer)});
    }
    void notifyInitCall(const QString& number) override { outgoing << number; }
    QString lastCallTerms() const override { return lastCalls; }
    QString lastVoiceMailTerms() const override { return lastVoiceMails; }
    void blockNumber(const QString& number, const QString& description, Answer<bool> answer) override
    {
        blocked << number + QStringLiteral(" / ") + description;
        answer(blockAnswer);
    }
    void unblockNumber(const QString& uuid, Answer<bool> answer) override
    {
        unblocked << uuid;
        answer(blockAnswer);
    }

    // Answers the call request at `position` (0: the oldest still waiting).
    void answerCalls(size_t position, const Result<CallList>& result)
    {
        auto request = std::move(callRequests.at(position));
        callRequests.erase(callRequests.begin() + static_cast<long>(position));
        request.answer(result);
    }
    void answerVoiceMails(size_t position, const Result<VoiceMailList>& result)
    {
        auto request = std::move(voiceMailRequests.at(position));
        voiceMailRequests.erase(voiceMailRequests.begin() + static_cast<long>(position));
        request.answer(result);
    }
};

// `count` calls "<prefix>-<first>".., a minute apart, from numbers 212555....
inline CallRepository::CallList heldCalls(const QString& prefix, int count, int first = 1)
{
    CallRepository::CallList out;
    const QDateTime newest(QDate(2024, 5, 2), QTime(12, 0));
    for (int i = first; i < first + count; ++i) {
        Call c;
        c.xmlCdrUuid = prefix + QStringLiteral("-%1").arg(i);
        c.callerIdName = QStringLiteral("Caller %1").arg(i);
        c.callerIdNumber = QStringLiteral("212555%1").arg(i, 4, 10, QLatin1Char('0'));
        c.direction = QStringLiteral("inbound");
        c.startStamp = newest.addSecs(-60 * i);
        c.duration = i;
        out.append(c);
    }
    return out;
}
