/*
 * Gives contact screen tests a registry whose repositories run in memory. Business contact lists,
 * creates, updates and number histories are queued, and the test finishes each by calling the
 * stored answer, so the loading state can be checked in between. Contact searches, device lookups
 * and extension requests answer at once instead. The registry's constructor puts factories into
 * its scope's injector, and the controllers made there share one set of fakes, so a test steers
 * and observes them through the queues, the journal and the role and settings switches. Create the
 * registry before anything asks the injector for a controller.
 */
#pragma once

#include "domain/repository/contact_history_repository.h"
#include "domain/repository/quorvix_contact_repository.h"
#include "support/fakes/call_list_fakes.h"
#include "support/fakes/call_start_fakes.h"
#include "support/fakes/sample_quality_monitor.h"
#include "support/registry_scope.h"
#include "ui/contacts/call_contacts_bloc.h"
#include "ui/contacts/contact_detail_bloc.h"
#include "ui/contacts/new_quorvix_contact_bloc.h"
#include "ui/contacts/number_info_bloc.h"
#include "ui/contacts/update_quorvix_contact_bloc.h"
#include "utils/contact_utils.h"

#include <deque>

// Business contacts whose requests wait until the test answers them.
class HeldContactRepository : public QuorvixContactRepository {
public:
    // A list request still waiting. Calling its answer does not remove the entry, so a test clears
    // the queue before it counts new requests.
    struct ListRequest {
        QString terms;
        Answer<QList<QuorvixContact>> answer;
    };
    struct WriteRequest {
        QuorvixContact contact;
        Answer<QuorvixContact> answer;
    };
    // Adding at the end of a deque leaves references to its elements valid, so front().answer may
    // set off another request while it is still running.
    std::deque<ListRequest> lists;
    std::deque<WriteRequest> creates;
    std::deque<WriteRequest> updates;
    // Counts over the fake's whole life, so a test saves the value first and compares the
    // difference.
    int restarts = 0;

    void getAllContactsFromAPI(const QString& terms, Answer<QList<QuorvixContact>> answer) override
    {
        lists.push_back({terms, std::move(answer)});
    }
    void restartContactList() override { ++restarts; }
    // Answers before returning, with success and no contacts, and leaves no entry in the queues.
    void searchContacts(const QString&, Answer<QList<QuorvixContact>> answer) override
    {
        answer(Result<QList<QuorvixContact>>::success({}));
    }
    void newContact(const QuorvixContact& contact, Answer<QuorvixContact> answer) override
    {
        creates.push_back({contact, std::move(answer)});
    }
    PublishSubject<QuorvixContact>& updatedContactStream() override { return updated; }
    // Public so that a test can play a save made elsewhere with updated.add(contact).
    PublishSubject<QuorvixContact> updated;
    void updateContact(const QuorvixContact& contact, Answer<QuorvixContact> answer) override
    {
        updates.push_back({contact, std::move(answer)});
    }
    void reloadContactsByChangeDomain(std::function<void(bool)> done) override { done(true); }
};

// A number's history whose requests wait until the test answers them.
class HeldHistoryRepository : public ContactHistoryRepository {
public:
    struct Request {
        QString number;
        std::function<void(Result<History>)> answer;
    };
    std::deque<Request> requests;
    void getContactHistory(const QString& phoneNumber, std::function<void(Result<History>)> answer) override
    {
        requests.push_back({phoneNumber, std::move(answer)});
    }
};

// Answers each lookup with nothing found, and the contact list with an empty one, before the call
// returns, so no test has to finish these requests.
class NoDeviceContacts : public ContactUtils {
public:
    void existQuorvixContact(const QString&, Found found) override { found(std::nullopt); }
    void existContactInPhone(const QString&, Found found) override { found(std::nullopt); }
    void getPhoneContacts(std::function<void(QList<BaseContact>)> answer) override { answer({}); }
};

// The call side of the contact screens: extensions, blocking and the call
// start's journal.
class ContactCallRepository : public HeldCallRepository {
public:
    explicit ContactCallRepository(CallStartJournal& journal) : journal_(journal) {}
    // Handed over as it stands when getExtensions is called, so fill it before a screen asks.
    QList<Extension> extensions;
    void getExtensions(std::function<void(const QList<Extension>&)> done) override { done(extensions); }
    void notifyInitCall(const QString& number) override { journal_.add(QStringLiteral("voip call ") + number); }

private:
    // Not owned: the journal must outlive this repository.
    CallStartJournal& journal_;
};

// A registry with the contact screens' controllers over these fakes.
struct ContactPagesRegistry {
    RegistryScope scope;
    // Declared above the fakes built from it because members are initialised in declaration order
    // and destroyed in reverse; calls keeps a reference to it.
    CallStartJournal journal;
    std::shared_ptr<SilentLogger> logger = std::make_shared<SilentLogger>();
    std::shared_ptr<HeldContactRepository> contacts = std::make_shared<HeldContactRepository>();
    std::shared_ptr<HeldHistoryRepository> history = std::make_shared<HeldHistoryRepository>();
    std::shared_ptr<ContactCallRepository> calls = std::make_shared<ContactCallRepository>(journal);
    std::shared_ptr<FakeAccessManager> roles = std::make_shared<FakeAccessManager>();
    std::shared_ptr<JournalConfigsRepository> configs = std::make_shared<JournalConfigsRepository>(journal);
    std::shared_ptr<JournalDisaCallManager> disa = std::make_shared<JournalDisaCallManager>(journal);
    std::shared_ptr<JournalPermissions> permissions = std::make_shared<JournalPermissions>(journal);
    std::shared_ptr<NoDeviceContacts> utils = std::make_shared<NoDeviceContacts>();
    // The samples a contacts list that could not load waits on.
    std::shared_ptr<SampleQualityMonitor> quality = std::make_shared<SampleQualityMonitor>();

    // The factories capture this and read the members when they run, so the registry must stay at
    // one address and outlive every lookup through the injector. A fake replaced before a lookup
    // is the one the new controller gets.
    ContactPagesRegistry()
    {
        Injector& i = scope.injector();
        i.registerSingleton<Logger>([this](Injector&) { return logger; });
        i.registerFactory<NewQuorvixContactBloC>(
            [this](Injector&) { return std::make_shared<NewQuorvixContactBloC>(contacts, logger); });
        i.registerFactory<UpdateQuorvixContactBloC>(
            [this](Injector&) { return std::make_shared<UpdateQuorvixContactBloC>(logger, contacts); });
        i.registerFactory<NumberInfoBloC>([this](Injector&) {
            return std::make_shared<NumberInfoBloC>(calls, logger, roles, history, configs, disa, permissions);
        });
        i.registerFactory<ContactDetailBloC>([this](Injector&) {
            return std::make_shared<ContactDetailBloC>(calls, logger, disa, roles, configs, permissions);
        });
        i.registerFactory<CallContactsBloC>([this](Injector&) {
            auto bloc = std::make_shared<CallContactsBloC>(logger, contacts, disa, utils, calls, roles, configs,
                                                           permissions);
            // Ties the controller to this registry's monitor; the test of contacts that could not
            // load relies on it when it calls quality->serviceAnswers().
            bloc->reloadWhenServiceAnswers(quality);
            return bloc;
        });
    }
};

// A contact with every name part filled and the uuid "c-7", which tests look for in the journal.
inline QuorvixContact threePhoneContact()
{
    QuorvixContact c;
    c.contactUuid = QStringLiteral("c-7");
    c.contactNameGiven = QStringLiteral("Ana");
    c.contactNameMiddle = QStringLiteral("Luz");
    c.contactNameFamily = QStringLiteral("Pérez Gil");
    c.contactEmail = QStringLiteral("ana@example.com");
    // The last phone has no label on purpose: it separates the count of phones from the count of
    // labels shown.
    c.phones = {PhoneNumber{QStringLiteral("mobile"), QStringLiteral("+13055550101")},
                PhoneNumber{QStringLiteral("work"), QStringLiteral("+13055550102")},
                PhoneNumber{std::nullopt, QStringLiteral("+13055550103")}};
    return c;
}
