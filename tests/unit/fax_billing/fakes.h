/*
 * Puts the network status, user, logger, fax service and billing service under a test's control.
 * Each method of the two service fakes records what it was asked and passes both callbacks to a
 * Script, which picks the outcome and delivers it on the event loop or keeps it until release(). A
 * test therefore sets outcomes, fallbacks and `hold` before the call, since a Script reads them at
 * the moment of the call, and looks at the recorded arguments afterwards.
 */
#pragma once

#include "access/access_manager.h"
#include "data/api/billing_api.h"
#include "data/api/fax_api.h"
#include "data/dao/user_dao.h"
#include "support/fakes/domain_user_dao.h"
#include "support/fakes/fake_access_manager.h"
#include "support/fakes/fake_network_status_handler.h"
#include "utils/logger.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

// Network status under the test's control; set() changes both what is known
// and what the platform reports.
class FakeNetworkStatus : public FakeNetworkStatusHandler {
public:
    void set(NetworkStatus s) { status = platformStatus = s; }
};

class FakeUserDao : public DomainUserDao {
public:
    // Tests expect this id as the domain of the requests sent.
    FakeUserDao() : DomainUserDao(QStringLiteral("dom-1")) {}
};

// Error reports are kept apart from ordinary lines, so a test can count failures without being
// disturbed by other logging.
class CapturingLogger : public Logger {
public:
    void log(const QString& message) override { lines << message; }
    void error(const QString& report) override { reports << report; }
    QStringList lines;
    QStringList reports;
};

// Answers of a fake client: each call takes the next scripted outcome (a
// value or an error) and answers it on the event loop; without a script it
// answers `fallback`. `hold` keeps answers back until release().
template <class T>
class Script {
public:
    using Outcome = std::variant<T, AppError>;

    // Outcomes are used up in the order pushed, one per call. A push made after a call no longer
    // affects that call.
    void push(Outcome outcome) { queue.push_back(std::move(outcome)); }

    void answer(std::function<void(T)> ok, std::function<void(const AppError&)> failed)
    {
        // Copied now, so changing the fallback later does not alter an answer still on its way.
        Outcome outcome = fallback;
        if (!queue.empty()) {
            outcome = queue.front();
            queue.pop_front();
        }
        // Everything is captured by copy because the delivery runs after this function has
        // returned. Exactly one of the two callbacks is called.
        auto deliver = [outcome, ok, failed] {
            if (const T* value = std::get_if<T>(&outcome)) ok(*value);
            else failed(std::get<AppError>(outcome));
        };
        // The timer fires from the event loop, so a caller is not answered inside its own call.
        // With `context` as receiver, a delivery still waiting when the Script is destroyed is
        // dropped.
        if (hold) held.push_back(deliver);
        else QTimer::singleShot(0, &context, deliver);
    }
    // Delivers directly, inside this call and in the order the requests came. `hold` stays as it
    // is, so later calls are kept back too until the test turns it off.
    void release()
    {
        // The answers are moved out first: a callback may start a new request, which while `hold`
        // is on appends to `held` and would upset the loop if it walked that same vector.
        auto pending = std::move(held);
        held.clear();
        for (auto& deliver : pending) deliver();
    }

    // The empty value of the type: false for bool, an empty list or an empty string otherwise.
    Outcome fallback = T{};
    std::deque<Outcome> queue;
    bool hold = false;
    std::vector<std::function<void()>> held;
    QObject context;
};

class FakeFaxApi : public FaxApi {
public:
    struct ListCall {
        bool outbox;
        QString domain;
        int page;
        int pageSize;
        QString terms;
    };

    void getFaxList(bool outbox, const QString& domainUuid, int page, int pageSize, const QString& terms,
                    Answer<QList<FaxModel>> answer, OnFailure failed) override
    {
        listCalls.push_back({outbox, domainUuid, page, pageSize, terms});
        faxes.answer(answer, failed);
    }
    void getFaxConfigurations(const QString& domainUuid, Answer<QList<FaxConfiguration>> answer,
                              OnFailure failed) override
    {
        lineCalls << domainUuid;
        lines.answer(answer, failed);
    }
    void getFaxDocument(const QString& faxFileUuid, const DocumentModel&, Answer<QString> answer,
                        OnFailure failed) override
    {
        documentCalls << faxFileUuid;
        document.answer(answer, failed);
    }
    void updateFaxConfiguration(const FaxConfiguration& configuration, Answer<bool> answer, OnFailure failed) override
    {
        updateCalls << configuration.faxUuid;
        updated.answer(answer, failed);
    }
    void sendNewFax(const NewFaxModel& newFax, Answer<bool> answer, OnFailure failed) override
    {
        sendCalls << newFax.faxDestination;
        sent.answer(answer, failed);
    }
    void resendFax(const QString& faxFileUuid, const QString&, Answer<bool> answer, OnFailure failed) override
    {
        resendCalls << faxFileUuid;
        resent.answer(answer, failed);
    }

    // Adds up the calls of every method above. A new method must be counted here as well, or a
    // test that expects no request would overlook it.
    int requests() const
    {
        return int(listCalls.size()) + lineCalls.size() + documentCalls.size() + updateCalls.size()
             + sendCalls.size() + resendCalls.size();
    }

    std::vector<ListCall> listCalls;
    QStringList lineCalls, documentCalls, updateCalls, sendCalls, resendCalls;
    Script<QList<FaxModel>> faxes;
    Script<QList<FaxConfiguration>> lines;
    Script<QString> document;
    Script<bool> updated, sent, resent;
};

// A billing service with `invoices` and `payments` paged 10 at a time.
class FakeBillingApi : public BillingApi {
public:
    void getInvoices(const QString& domainUuid, int pageSize, int page, Answer<QList<InvoiceModel>> answer,
                     OnFailure failed) override
    {
        invoicePages << page;
        domains << domainUuid;
        limits << pageSize;
        // Set again at each call to the page asked for, so a fallback assigned by a test would be
        // overwritten. To force another answer, push an outcome.
        invoiceScript.fallback = slice(invoices, page);
        invoiceScript.answer(answer, failed);
    }
    void getPaymentsMade(const QString& domainUuid, int pageSize, int page, Answer<QList<PaymentMadeModel>> answer,
                         OnFailure failed) override
    {
        paymentPages << page;
        domains << domainUuid;
        limits << pageSize;
        paymentScript.fallback = slice(payments, page);
        paymentScript.answer(answer, failed);
    }
    void getPaymentsMethod(Answer<QList<PaymentMethodModel>> answer, OnFailure failed) override
    {
        ++methodCalls;
        methods.answer(answer, failed);
    }
    void stopRecurrent(const QString& methodId, Answer<bool> answer, OnFailure failed) override
    {
        actions << QStringLiteral("stop ") + methodId;
        // The three actions share one script, so pushed outcomes go to them in the order of the
        // calls, whichever they are. The word in front of the id tells them apart in `actions`.
        action.answer(answer, failed);
    }
    void doRecurrent(const QString& methodId, Answer<bool> answer, OnFailure failed) override
    {
        actions << QStringLiteral("do ") + methodId;
        action.answer(answer, failed);
    }
    void disablePaymentMethod(const QString& methodId, Answer<bool> answer, OnFailure failed) override
    {
        actions << QStringLiteral("disable ") + methodId;
        action.answer(answer, failed);
    }
    void getInvoiceDocument(const QString& invoiceId, const DocumentModel&, Answer<QString> answer,
                            OnFailure failed) override
    {
        actions << QStringLiteral("invoice pdf ") + invoiceId;
        // Shared with the payment documents, in the same way as the actions.
        document.answer(answer, failed);
    }
    void getPaymentDocument(const QString& transactionId, const DocumentModel&, Answer<QString> answer,
                            OnFailure failed) override
    {
        actions << QStringLiteral("payment pdf ") + transactionId;
        document.answer(answer, failed);
    }
    void makePayment(QString body, Answer<bool> answer, OnFailure failed) override
    {
        paymentBodies << body;
        // Shared with storing a card: a payment takes the next outcome even if it was pushed with
        // a card in mind. The bodies are recorded in separate lists.
        paid.answer(answer, failed);
    }
    void registerNewPaymentMethod(QString body, Answer<bool> answer, OnFailure failed) override
    {
        cardBodies << body;
        paid.answer(answer, failed);
    }

    // Pages count from 1. With 25 items page 3 starts at 20 and has 5, and page 4 would start at
    // 30, past the end, so it is empty. The slice uses kPageSize and not the size the caller asked
    // for, which is only recorded in `limits`.
    template <class T>
    static QList<T> slice(const QList<T>& all, int page)
    {
        const qsizetype start = qsizetype(page - 1) * kPageSize;
        return start < all.size() ? all.mid(start, kPageSize) : QList<T>();
    }
    // Document downloads are included, since they are recorded in `actions`.
    int requests() const
    {
        return invoicePages.size() + paymentPages.size() + methodCalls + actions.size() + paymentBodies.size()
             + cardBodies.size();
    }

    QList<InvoiceModel> invoices;
    QList<PaymentMadeModel> payments;
    // `limits`, like `domains`, is filled by both invoices and payments, so an index into it
    // counts the requests of both kinds together.
    QList<int> invoicePages, paymentPages, limits;
    QStringList domains, actions, paymentBodies, cardBodies;
    int methodCalls = 0;
    Script<QList<InvoiceModel>> invoiceScript;
    Script<QList<PaymentMadeModel>> paymentScript;
    Script<QList<PaymentMethodModel>> methods;
    Script<bool> action, paid;
    Script<QString> document;
};
