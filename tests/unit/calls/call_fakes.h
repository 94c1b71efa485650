#pragma once

#include "access/access_manager.h"
#include "data/api/call_api.h"
#include "data/api/voice_mail_api.h"
#include "data/dao/user_dao.h"
#include "domain/exceptions/database_exception.h"
#include "support/fakes/domain_user_dao.h"
#include "support/fakes/fake_access_manager.h"
#include "support/fakes/fake_network_status_handler.h"
#include "utils/logger.h"

#include <QDateTime>
#include <QFile>

#include <deque>
#include <optional>

// Calls numbered `first`.. with ids "<prefix>-<n>", each a minute older
// than the one before.
inline QList<std::optional<Call>> callPage(const QString& prefix, int count, int first = 1)
{
    QList<std::optional<Call>> out;
    // The base time itself is given to no call when counting from 1: call 1 starts at 11:59, call
    // 60 at 11:00. The date is fixed, so the data does not depend on the day the tests run.
    const QDateTime newest(QDate(2024, 5, 2), QTime(12, 0));
    for (int i = first; i < first + count; ++i) {
        Call c;
        c.xmlCdrUuid = prefix + QStringLiteral("-%1").arg(i);
        c.callerIdName = QStringLiteral("Caller %1").arg(i);
        // Padded to four digits, so call 7 gets 2125550007. Up to 9999 all numbers have ten digits
        // and differ, and a search for a whole number finds one call.
        c.callerIdNumber = QStringLiteral("212555%1").arg(i, 4, 10, QLatin1Char('0'));
        c.direction = QStringLiteral("inbound");
        c.startStamp = newest.addSecs(-60 * i);
        c.duration = i;
        out.append(c);
    }
    return out;
}

inline QList<std::optional<VoiceMailModel>> voiceMailPage(const QString& prefix, int count, int first = 1)
{
    // Follows the same scheme as callPage, with createdEpoch as the time to sort by: message 35
    // dates from 11:25. The other number prefix keeps voice mails and calls apart.
    QList<std::optional<VoiceMailModel>> out;
    const QDateTime newest(QDate(2024, 5, 2), QTime(12, 0));
    for (int i = first; i < first + count; ++i) {
        VoiceMailModel v;
        v.voicemailMessageUuid = prefix + QStringLiteral("-%1").arg(i);
        v.callerIdNumber = QStringLiteral("718555%1").arg(i, 4, 10, QLatin1Char('0'));
        v.createdEpoch = newest.addSecs(-60 * i);
        v.messageLength = i;
        out.append(v);
    }
    return out;
}

// Every request is held until the test answers it.
class FakeCallApi : public CallApi {
public:
    // Filled from a braced list in the order of the fields, as are the other request types, so a
    // field added or moved here needs the same change where requests are pushed.
    struct ListRequest {
        QString domain;
        int page;
        int pageSize;
        QString text;
        Answer<QList<std::optional<Call>>> answer;
        OnFailure failed;
    };
    struct AudioRequest {
        QString id;
        DocumentModel document;
        QString folder;
        Answer<QString> answer;
        OnFailure failed;
    };
    // Covers the calls whose arguments are few and textual. args holds them in parameter order, so
    // blocking a number records the number and then the description; T is the type of the
    // successful answer.
    template <class T>
    struct Request {
        QStringList args;
        Answer<T> answer;
        OnFailure failed;
    };

    void getCalls(const QString& domainUuid, int page, int pageSize, const QString& text,
                  Answer<QList<std::optional<Call>>> answer, OnFailure failed) override
    {
        lists.push_back({domainUuid, page, pageSize, text, std::move(answer), std::move(failed)});
    }
    // Default arguments follow the static type of the object, so this default applies to calls
    // made through FakeCallApi, while calls through CallApi use the one declared there.
    void getCallAudio(const QString& callId, const DocumentModel& document, Answer<QString> answer, OnFailure failed,
                      const QString& folderPath = QString()) override
    {
        audio.push_back({callId, document, folderPath, std::move(answer), std::move(failed)});
    }
    void getReportCallExtension(const QDateTime&, const QDateTime&, Answer<QList<CallReportExtensionModel>> answer,
                                OnFailure failed) override
    {
        // The two dates are not recorded, here or for the totals, so a test can see that a report
        // was requested but not for which period.
        reportExtensions.push_back({{}, std::move(answer), std::move(failed)});
    }
    void getReportTotal(const QDateTime&, const QDateTime&, Answer<ReportTotalModel> answer, OnFailure failed) override
    {
        reportTotals.push_back({{}, std::move(answer), std::move(failed)});
    }
    void blockNumber(const QString& number, const QString& description, Answer<bool> answer, OnFailure failed) override
    {
        blocks.push_back({{number, description}, std::move(answer), std::move(failed)});
    }
    void unblockNumber(const QString& uuid, Answer<bool> answer, OnFailure failed) override
    {
        unblocks.push_back({{uuid}, std::move(answer), std::move(failed)});
    }
    void getExtensionsByDomain(const QString& domain, Answer<QList<Extension>> answer, OnFailure failed) override
    {
        extensions.push_back({{domain}, std::move(answer), std::move(failed)});
    }
    void getDestinations(const QString& domain, const QString& type, Answer<QList<Destination>> answer,
                         OnFailure failed) override
    {
        destinations.push_back({{domain, type}, std::move(answer), std::move(failed)});
    }
    void getFavoriteDestination(const QString& domain, Answer<std::optional<Destination>> answer,
                                OnFailure failed) override
    {
        favorites.push_back({{domain}, std::move(answer), std::move(failed)});
    }
    void getDestinationsByUserId(const QString& userId, Answer<QList<Destination>> answer, OnFailure failed) override
    {
        userDestinations.push_back({{userId}, std::move(answer), std::move(failed)});
    }
    void updateDestination(const Destination& d, Answer<bool> answer, OnFailure failed) override
    {
        // Records the uuid alone: a test can tell which destination was updated, not what was
        // changed in it.
        updates.push_back({{d.destinationUuid}, std::move(answer), std::move(failed)});
    }
    void disaCall(const QString& own, const QString& to, const QString& business, Answer<bool> answer,
                  OnFailure failed) override
    {
        disa.push_back({{own, to, business}, std::move(answer), std::move(failed)});
    }
    void sendNumberVerification(const QString& number, Answer<QVariantMap> answer, OnFailure failed) override
    {
        sends.push_back({{number}, std::move(answer), std::move(failed)});
    }
    void verifyPhoneNumber(const QString& number, const QString& code, Answer<bool> answer, OnFailure failed) override
    {
        checks.push_back({{number, code}, std::move(answer), std::move(failed)});
    }
    void getQuorvixCallerNumber(Answer<std::optional<QString>> answer, OnFailure failed) override
    {
        callerNumbers.push_back({{}, std::move(answer), std::move(failed)});
    }

    // Appending to a deque leaves references to existing entries valid, so a test can hold one
    // request while answering it leads to another. Entries stay queued until the test removes
    // them.
    std::deque<ListRequest> lists;
    std::deque<AudioRequest> audio;
    std::deque<Request<QList<CallReportExtensionModel>>> reportExtensions;
    std::deque<Request<ReportTotalModel>> reportTotals;
    // These five share an answer type but have separate queues, so the queue an entry is in tells
    // which method was called.
    std::deque<Request<bool>> blocks, unblocks, updates, disa, checks;
    std::deque<Request<QList<Extension>>> extensions;
    std::deque<Request<QList<Destination>>> destinations, userDestinations;
    std::deque<Request<std::optional<Destination>>> favorites;
    std::deque<Request<QVariantMap>> sends;
    std::deque<Request<std::optional<QString>>> callerNumbers;
};

class FakeVoiceMailApi : public VoiceMailApi {
public:
    struct ListRequest {
        QString domain;
        int page;
        int pageSize;
        QString text;
        Answer<QList<std::optional<VoiceMailModel>>> answer;
        OnFailure failed;
    };
    void getVoiceMails(const QString& domain, int page, int pageSize, const QString& text,
                       Answer<QList<std::optional<VoiceMailModel>>> answer, OnFailure failed) override
    {
        lists.push_back({domain, page, pageSize, text, std::move(answer), std::move(failed)});
    }
    void getVoiceMailAudio(const QString& id, const DocumentModel& document, Answer<QString> answer, OnFailure failed,
                           const QString& folderPath = QString()) override
    {
        audio.push_back({id, document, folderPath, std::move(answer), std::move(failed)});
    }
    std::deque<ListRequest> lists;
    // Uses the call fake's request type, since both audio methods take the same arguments.
    std::deque<FakeCallApi::AudioRequest> audio;
};

// The signed-in user's stored records, as far as the call side reads them.
class CallsUserDao : public DomainUserDao {
public:
    CallsUserDao() : DomainUserDao(QStringLiteral("dom-1")) {}
    std::optional<User> getUser() override { return user; }
    void saveUser(const User& u) override { user = u; }
    void removeStoredUser() override { user.reset(); }
    std::optional<SipConfigModel> getSipConfig() override { return sip; }
    bool saveSipConfig(const SipConfigModel& model) override
    {
        // Saving always succeeds here, so code that handles a failed save is not reached with this
        // fake.
        sip = model;
        return true;
    }
    void removeConfig() override { sip.reset(); }

    // Both records start out absent. Being public, they can be set or read by a test directly,
    // without going through the save methods.
    std::optional<SipConfigModel> sip;
    std::optional<User> user;
};

class CallsLogger : public Logger {
public:
    void log(const QString& line) override { lines << line; }
    void error(const QString& report) override { errors << report; }
    // Messages and error reports are kept apart, each in order of arrival, so a test can check
    // that no error was reported whatever else was logged.
    QStringList lines;
    QStringList errors;
};
