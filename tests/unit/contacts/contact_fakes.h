#pragma once

#include "data/api/contact_history_api.h"
#include "data/api/quorvix_contact_api.h"
#include "data/dao/quorvix_contact_dao.h"
#include "data/dao/user_dao.h"
#include "domain/exceptions/database_exception.h"
#include "support/fakes/domain_user_dao.h"
#include "support/fakes/fake_network_status_handler.h"
#include "utils/logger.h"

#include <QTimer>

#include <deque>
#include <optional>

// Every request is held until the test answers it, so a test decides the
// order in which answers arrive.
class FakeContactApi : public QuorvixContactAPI {
public:
    struct ListRequest {
        QString domain;
        int page;
        int limit;
        QString terms;
        Answer<QList<QuorvixContact>> answer;
        OnFailure failed;
    };
    struct WriteRequest {
        QuorvixContact contact;
        Answer<QuorvixContact> answer;
        OnFailure failed;
    };

    void getContacts(const QString& domainUuid, int page, int limit, const QString& terms,
                     Answer<QList<QuorvixContact>> answer, OnFailure failed) override
    {
        lists.push_back({domainUuid, page, limit, terms, std::move(answer), std::move(failed)});
    }
    void newContact(const QuorvixContact& contact, Answer<QuorvixContact> answer, OnFailure failed) override
    {
        creates.push_back({contact, std::move(answer), std::move(failed)});
    }
    void updateContact(const QuorvixContact& contact, Answer<QuorvixContact> answer, OnFailure failed) override
    {
        updates.push_back({contact, std::move(answer), std::move(failed)});
    }

    std::deque<ListRequest> lists;
    std::deque<WriteRequest> creates;
    std::deque<WriteRequest> updates;
};

class FakeContactDao : public QuorvixContactDAO {
public:
    bool insertContacts(const QList<QuorvixContact>& contacts) override
    {
        if (failing) throw DatabaseException(QStringLiteral("disk full"));
        table = contacts;
        ++fullWrites;
        return true;
    }
    bool insertNewContact(const QuorvixContact& contact) override
    {
        if (failing) throw DatabaseException(QStringLiteral("disk full"));
        table.append(contact);
        return true;
    }
    bool updateContact(const QuorvixContact& contact) override
    {
        if (failing) throw DatabaseException(QStringLiteral("disk full"));
        table.removeIf([&](const QuorvixContact& c) { return c.contactUuid == contact.contactUuid; });
        table.append(contact);
        return true;
    }

    QList<QuorvixContact> table;
    int fullWrites = 0;
    bool failing = false;
};

// Only the current domain is of use here.
class FakeUserDao : public DomainUserDao {
public:
    FakeUserDao() : DomainUserDao(QStringLiteral("dom-1")) {}
};

class RecordingLogger : public Logger {
public:
    void log(const QString&) override {}
    void error(const QString& report) override { errors << report; }
    QStringList errors;
};

class FakeHistoryApi : public ContactHistoryApi {
public:
    struct Request {
        QString number;
        std::function<void(Entries)> answer;
        OnFailure failed;
    };
    void getContactHistory(const QString& phoneNumber, std::function<void(Entries)> answer, OnFailure failed, int,
                           int) override
    {
        requests.push_back({phoneNumber, std::move(answer), std::move(failed)});
    }
    std::deque<Request> requests;
};
