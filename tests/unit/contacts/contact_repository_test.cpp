#include "contact_fakes.h"

#include "data/repositories_impl/contact_history_repository_impl.h"
#include "data/repositories_impl/quorvix_contact_repository_ls_impl.h"
#include "domain/exceptions/server_exception.h"
#include "domain/exceptions/socket_exception.h"
#include "domain/models/history_call_model.h"
#include "res/strings/custom_localizations_delegate.h"
#include "support/wait.h"
#include "utils/contact_utils_impl.h"

#include <gtest/gtest.h>

namespace {

using Contacts = QList<QuorvixContact>;

// `count` contacts named "<prefix> <n>", numbered from `first`.
Contacts page(const QString& prefix, int count, int first = 1)
{
    Contacts out;
    for (int i = first; i < first + count; ++i) {
        QuorvixContact c;
        c.contactUuid = prefix + QStringLiteral("-%1").arg(i);
        c.contactNameGiven = prefix + QStringLiteral(" %1").arg(i);
        c.phones = {{std::nullopt, QStringLiteral("718555%1").arg(i, 4, 10, QLatin1Char('0'))}};
        out.append(c);
    }
    return out;
}

AppError hostLookupFailure()
{
    return AppError::of(SocketException(QStringLiteral("Failed host lookup: 'api.example.com'")));
}

class ContactRepositoryTest : public ::testing::Test {
protected:
    ContactRepositoryTest()
        : repo(std::make_shared<QuorvixContactRepositoryLSImpl>(api, logger, userDao, network, dao))
    {
    }

    // Runs getAllContactsFromAPI and, when a request goes out, answers it
    // with `answer`; returns the result.
    template <class Call>
    Result<Contacts> run(Call call)
    {
        std::optional<Result<Contacts>> out;
        call([&](Result<Contacts> r) { out = std::move(r); });
        EXPECT_TRUE(waitUntil([&] { return out.has_value(); }));
        return out ? *out : Result<Contacts>::error(QStringLiteral("no answer"));
    }

    Result<Contacts> load(const QString& terms, std::optional<Contacts> answer)
    {
        return run([&](auto done) {
            const size_t before = api->lists.size();
            repo->getAllContactsFromAPI(terms, done);
            if (answer) {
                EXPECT_EQ(api->lists.size(), before + 1) << "no request for \"" << terms.toStdString() << '"';
                if (api->lists.size() > before) api->lists.back().answer(*answer);
            }
        });
    }

    std::shared_ptr<FakeContactApi> api = std::make_shared<FakeContactApi>();
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    std::shared_ptr<FakeUserDao> userDao = std::make_shared<FakeUserDao>();
    std::shared_ptr<FakeNetworkStatusHandler> network = std::make_shared<FakeNetworkStatusHandler>(NetworkStatus::wifi);
    std::shared_ptr<FakeContactDao> dao = std::make_shared<FakeContactDao>();
    std::shared_ptr<QuorvixContactRepositoryLSImpl> repo;
};

TEST_F(ContactRepositoryTest, TheSameTermsContinueAndNewTermsRestartAtPageOne)
{
    struct Step {
        QString terms;
        int pageAsked;
        Contacts answer;
        int heldAfter;
    };
    const Step steps[] = {
        {QString(), 1, page("all", 50), 50},
        {QString(), 2, page("all", 50, 51), 100},
        {QString(), 3, page("all", 6, 101), 106},
        {QString(), 4, {}, 106},  // past the end: the page counter still moves
        {QStringLiteral("Staff"), 1, page("staff", 50), 50},
        {QStringLiteral("STAFF"), 2, page("staff", 50, 51), 100},
        {QStringLiteral("staff"), 3, page("staff", 6, 101), 106},
        {QStringLiteral("2125550142"), 1, page("num", 2), 2},
        {QString(), 1, page("all", 50), 50},
    };
    for (const Step& step : steps) {
        const Result<Contacts> r = load(step.terms, step.answer);
        ASSERT_TRUE(r.isSuccess()) << step.terms.toStdString();
        const FakeContactApi::ListRequest& sent = api->lists.back();
        EXPECT_EQ(sent.domain, QStringLiteral("dom-1"));
        EXPECT_EQ(sent.page, step.pageAsked) << step.terms.toStdString();
        EXPECT_EQ(sent.limit, 50);
        EXPECT_EQ(sent.terms, step.terms);
        EXPECT_EQ(r.value().size(), step.heldAfter) << step.terms.toStdString();
        EXPECT_EQ(r.value(), repo->contacts());
        EXPECT_EQ(dao->table, repo->contacts());  // the whole held list is mirrored
        EXPECT_EQ(repo->terms(), step.terms);
    }
    EXPECT_EQ(repo->contacts().first().contactUuid, QStringLiteral("all-1"));
}

TEST_F(ContactRepositoryTest, OfflineAnswersTheHeldListAndRemembersTheTerms)
{
    ASSERT_TRUE(load(QString(), page("all", 50)).isSuccess());
    network->status = NetworkStatus::none;
    const Result<Contacts> offline = load(QStringLiteral("bob"), std::nullopt);
    ASSERT_TRUE(offline.isSuccess());
    EXPECT_EQ(offline.value(), page("all", 50));
    EXPECT_EQ(api->lists.size(), 1u);
    EXPECT_EQ(network->checks, 0);  // the status is read as it stands
    EXPECT_EQ(repo->terms(), QStringLiteral("bob"));

    // Back online, the same terms go on with the next page of the list held.
    network->status = NetworkStatus::ethernet;
    ASSERT_TRUE(load(QStringLiteral("Bob"), page("bob", 1)).isSuccess());
    EXPECT_EQ(api->lists.back().page, 2);
    EXPECT_EQ(repo->contacts().size(), 51);
}

TEST_F(ContactRepositoryTest, WithoutADomainNothingIsFetched)
{
    userDao->domain = QString();
    const Result<Contacts> r = load(QStringLiteral("a"), std::nullopt);
    ASSERT_TRUE(r.isSuccess());
    EXPECT_TRUE(r.value().isEmpty());
    EXPECT_TRUE(api->lists.empty());
    EXPECT_EQ(repo->terms(), QStringLiteral("a"));
}

TEST_F(ContactRepositoryTest, AFailureKeepsTheOldTermsButNotTheOldList)
{
    ASSERT_TRUE(load(QStringLiteral("ann"), page("ann", 50)).isSuccess());
    const Result<Contacts> failed = run([&](auto done) {
        repo->getAllContactsFromAPI(QStringLiteral("ben"), done);
        api->lists.back().failed(hostLookupFailure());
    });
    ASSERT_TRUE(failed.isError());
    EXPECT_TRUE(failed.getError().as<SocketException>());  // the caught error itself
    EXPECT_EQ(repo->terms(), QStringLiteral("ann"));
    EXPECT_TRUE(repo->contacts().isEmpty());
    EXPECT_EQ(repo->page(), 1);
    EXPECT_EQ(logger->errors.size(), 1);
}

TEST_F(ContactRepositoryTest, APageOfAnEarlierSearchIsNotAddedToANewOne)
{
    std::optional<Result<Contacts>> first, second;
    repo->getAllContactsFromAPI(QStringLiteral("a"), [&](Result<Contacts> r) { first = r; });
    repo->getAllContactsFromAPI(QStringLiteral("ab"), [&](Result<Contacts> r) { second = r; });
    ASSERT_EQ(api->lists.size(), 2u);
    api->lists[1].answer(page("ab", 3));
    api->lists[0].answer(page("a", 50));  // arrives last
    ASSERT_TRUE(waitUntil([&] { return first && second; }));
    EXPECT_EQ(repo->contacts(), page("ab", 3));
    EXPECT_EQ(repo->page(), 2);
    EXPECT_EQ(repo->terms(), QStringLiteral("ab"));
    EXPECT_EQ(first->value(), page("ab", 3));
}

TEST_F(ContactRepositoryTest, ACreatedContactKeepsThePhonesSentAndGoesLast)
{
    ASSERT_TRUE(load(QString(), page("all", 2)).isSuccess());
    QuorvixContact sent;
    sent.contactNameGiven = QStringLiteral("Nora");
    sent.phones = {{QStringLiteral("mobile"), QStringLiteral("(646) 555-0199")}};
    std::optional<Result<QuorvixContact>> out;
    repo->newContact(sent, [&](Result<QuorvixContact> r) { out = r; });
    ASSERT_EQ(api->creates.size(), 1u);
    EXPECT_EQ(api->creates[0].contact, sent);
    QuorvixContact created;
    created.contactUuid = QStringLiteral("new-1");
    created.contactNameGiven = QStringLiteral("Nora");
    api->creates[0].answer(created);
    ASSERT_TRUE(waitUntil([&] { return out.has_value(); }));
    ASSERT_TRUE(out->isSuccess());
    created.phones = sent.phones;
    EXPECT_EQ(out->value(), created);
    EXPECT_EQ(repo->contacts().size(), 3);
    EXPECT_EQ(repo->contacts().last(), created);
    EXPECT_EQ(dao->table.last(), created);
}

TEST_F(ContactRepositoryTest, ACreateOnTheServiceIsNotReportedAsFailedForTheCache)
{
    dao->failing = true;
    std::optional<Result<QuorvixContact>> out;
    repo->newContact(page("n", 1).first(), [&](Result<QuorvixContact> r) { out = r; });
    api->creates[0].answer(page("n", 1).first());
    ASSERT_TRUE(waitUntil([&] { return out.has_value(); }));
    EXPECT_TRUE(out->isSuccess());
    EXPECT_EQ(repo->contacts().size(), 1);
    EXPECT_EQ(logger->errors.size(), 1);
}

TEST_F(ContactRepositoryTest, CreateAndUpdateFailuresAreLocalized)
{
    std::optional<Result<QuorvixContact>> created, updated;
    repo->newContact(QuorvixContact{}, [&](Result<QuorvixContact> r) { created = r; });
    api->creates[0].failed(hostLookupFailure());
    repo->updateContact(page("u", 1).first(), [&](Result<QuorvixContact> r) { updated = r; });
    ServerException refused(400, CustomLocalizationsDelegate::stringsBase->contactMustBeUnique());
    api->updates[0].failed(AppError::of(refused));
    ASSERT_TRUE(waitUntil([&] { return created && updated; }));
    ASSERT_TRUE(created->isError());
    EXPECT_EQ(created->getError().text(), CustomLocalizationsDelegate::stringsBase->notNetworkConnect());
    ASSERT_TRUE(updated->isError());
    ASSERT_TRUE(updated->getError().as<ServerException>());
    EXPECT_EQ(updated->getError().as<ServerException>()->message(),
              CustomLocalizationsDelegate::stringsBase->contactMustBeUnique());
    EXPECT_TRUE(repo->contacts().isEmpty());
}

TEST_F(ContactRepositoryTest, AnUpdateReplacesItsEntryInPlaceOrIsAppended)
{
    ASSERT_TRUE(load(QString(), page("c", 3)).isSuccess());
    // Every saved contact is announced, for the lists that show it.
    QList<QuorvixContact> announced;
    Subscription sub = repo->updatedContactStream().listen([&](const QuorvixContact& c) { announced << c; });
    auto update = [&](const QuorvixContact& answer) {
        std::optional<Result<QuorvixContact>> out;
        repo->updateContact(answer, [&](Result<QuorvixContact> r) { out = r; });
        api->updates.back().answer(answer);
        EXPECT_TRUE(waitUntil([&] { return out.has_value(); }));
        return out;
    };
    QuorvixContact changed = page("c", 1, 2).first();
    changed.contactNameFamily = QStringLiteral("Changed");
    ASSERT_TRUE(update(changed)->isSuccess());
    ASSERT_EQ(repo->contacts().size(), 3);
    EXPECT_EQ(repo->contacts()[1], changed);

    const QuorvixContact stranger = page("x", 1).first();
    ASSERT_TRUE(update(stranger)->isSuccess());
    ASSERT_EQ(repo->contacts().size(), 4);
    EXPECT_EQ(repo->contacts().last(), stranger);
    EXPECT_EQ(dao->table.size(), 4);
    EXPECT_EQ(announced, (QList<QuorvixContact>{changed, stranger}));
}

TEST_F(ContactRepositoryTest, ADomainChangeStartsOverWithTheNewDomainsFirstPage)
{
    ASSERT_TRUE(load(QString(), page("old", 50)).isSuccess());
    ASSERT_TRUE(load(QString(), page("old", 50, 51)).isSuccess());
    userDao->domain = QStringLiteral("dom-2");
    std::optional<bool> done;
    repo->reloadContactsByChangeDomain([&](bool ok) { done = ok; });
    EXPECT_TRUE(repo->contacts().isEmpty());
    EXPECT_TRUE(dao->table.isEmpty());  // the cache was emptied at once
    ASSERT_EQ(api->lists.size(), 3u);
    EXPECT_EQ(api->lists.back().domain, QStringLiteral("dom-2"));
    EXPECT_EQ(api->lists.back().page, 1);
    EXPECT_EQ(api->lists.back().terms, QString());
    api->lists.back().answer(page("new", 50));
    ASSERT_TRUE(waitUntil([&] { return done.has_value(); }));
    EXPECT_TRUE(*done);
    EXPECT_EQ(repo->contacts(), page("new", 50));
    EXPECT_EQ(dao->table, page("new", 50));

    ASSERT_TRUE(load(QString(), page("new", 50, 51)).isSuccess());
    EXPECT_EQ(api->lists.back().page, 2);
}

TEST_F(ContactRepositoryTest, AnotherDomainsListIsNeitherContinuedNorShown)
{
    // Signed out and signed in again on another domain: no reload was asked.
    ASSERT_TRUE(load(QString(), page("old", 50)).isSuccess());
    ASSERT_TRUE(load(QString(), page("old", 50, 51)).isSuccess());
    userDao->domain = QStringLiteral("dom-2");
    ASSERT_TRUE(load(QString(), page("new", 4)).isSuccess());
    EXPECT_EQ(api->lists.back().domain, QStringLiteral("dom-2"));
    EXPECT_EQ(api->lists.back().page, 1);
    EXPECT_EQ(repo->contacts(), page("new", 4));

    network->status = NetworkStatus::none;
    userDao->domain = QStringLiteral("dom-3");
    std::optional<Result<Contacts>> searched;
    repo->searchContacts(QStringLiteral("2125550142"), [&](Result<Contacts> r) { searched = r; });
    ASSERT_TRUE(waitUntil([&] { return searched.has_value(); }));
    EXPECT_TRUE(searched->value().isEmpty());
    const Result<Contacts> offline = load(QString(), std::nullopt);
    ASSERT_TRUE(offline.isSuccess());
    EXPECT_TRUE(offline.value().isEmpty());
}

TEST_F(ContactRepositoryTest, ADomainChangeOfflineEmptiesTheListAndAFailureAnswersFalse)
{
    ASSERT_TRUE(load(QString(), page("old", 5)).isSuccess());
    network->status = NetworkStatus::none;
    std::optional<bool> offline;
    repo->reloadContactsByChangeDomain([&](bool ok) { offline = ok; });
    ASSERT_TRUE(waitUntil([&] { return offline.has_value(); }));
    EXPECT_TRUE(*offline);
    EXPECT_TRUE(repo->contacts().isEmpty());
    EXPECT_EQ(api->lists.size(), 1u);

    network->status = NetworkStatus::wifi;
    std::optional<bool> failed;
    repo->reloadContactsByChangeDomain([&](bool ok) { failed = ok; });
    api->lists.back().failed(hostLookupFailure());
    ASSERT_TRUE(waitUntil([&] { return failed.has_value(); }));
    EXPECT_FALSE(*failed);
}

// ---------------------------------------------------------------------------
// The caller-name lookup on the real repository

class ContactLookupTest : public ContactRepositoryTest {
protected:
    std::optional<BaseContact> lookup(const QString& number, std::optional<Contacts> answer)
    {
        bool answered = false;
        std::optional<BaseContact> found;
        const size_t before = api->lists.size();
        utils.existQuorvixContact(number, [&](std::optional<BaseContact> c) {
            found = std::move(c);
            answered = true;
        });
        if (answer) {
            EXPECT_EQ(api->lists.size(), before + 1) << number.toStdString();
            if (api->lists.size() > before) api->lists.back().answer(*answer);
        } else {
            EXPECT_EQ(api->lists.size(), before) << number.toStdString();
        }
        EXPECT_TRUE(waitUntil([&] { return answered; }));
        return found;
    }

    ContactUtilsImpl utils{repo, nullptr, logger};
};

TEST_F(ContactLookupTest, ALookupLeavesTheContactsPageListAlone)
{
    ASSERT_TRUE(load(QStringLiteral("staff"), page("staff", 50)).isSuccess());
    const int writes = dao->fullWrites;

    QuorvixContact alice;
    alice.contactUuid = QStringLiteral("alice");
    alice.contactNameGiven = QStringLiteral("Alice");
    alice.phones = {{std::nullopt, QStringLiteral("(212) 555-0142")}};
    const auto found = lookup(QStringLiteral("+12125550142"), Contacts{alice});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id(), QStringLiteral("alice"));
    EXPECT_EQ(api->lists.back().page, 1);
    EXPECT_EQ(api->lists.back().terms, QStringLiteral("2125550142"));

    EXPECT_EQ(repo->contacts(), page("staff", 50));
    EXPECT_EQ(repo->page(), 2);
    EXPECT_EQ(repo->terms(), QStringLiteral("staff"));
    EXPECT_EQ(dao->fullWrites, writes);

    // The page's next load goes on where it was.
    ASSERT_TRUE(load(QStringLiteral("staff"), page("staff", 50, 51)).isSuccess());
    EXPECT_EQ(api->lists.back().page, 2);
    EXPECT_EQ(repo->contacts().size(), 100);
}

TEST_F(ContactLookupTest, OfflineTheLookupMatchesTheHeldList)
{
    Contacts held = page("staff", 3);
    held[2].phones = {{std::nullopt, QStringLiteral("1-718-555-0003")}};
    ASSERT_TRUE(load(QString(), held).isSuccess());
    network->status = NetworkStatus::none;
    const auto found = lookup(QStringLiteral("7185550003"), std::nullopt);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id(), QStringLiteral("staff-3"));
    EXPECT_FALSE(lookup(QStringLiteral("7185550009"), std::nullopt));

    repo = std::make_shared<QuorvixContactRepositoryLSImpl>(api, logger, userDao, network, dao);
    utils = ContactUtilsImpl(repo, nullptr, logger);
    EXPECT_FALSE(lookup(QStringLiteral("7185550003"), std::nullopt));  // nothing held yet
}

TEST_F(ContactLookupTest, AFailedSearchGivesNoValue)
{
    bool answered = false;
    std::optional<BaseContact> found;
    utils.existQuorvixContact(QStringLiteral("2125550142"), [&](std::optional<BaseContact> c) {
        found = c;
        answered = true;
    });
    ASSERT_EQ(api->lists.size(), 1u);
    api->lists[0].failed(hostLookupFailure());
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_FALSE(found);
}

// ---------------------------------------------------------------------------

class HistoryRepositoryTest : public ::testing::Test {
protected:
    Result<ContactHistoryRepository::History> get(const QString& number,
                                                  std::function<void(FakeHistoryApi::Request&)> respond)
    {
        std::optional<Result<ContactHistoryRepository::History>> out;
        repo.getContactHistory(number, [&](Result<ContactHistoryRepository::History> r) { out = r; });
        EXPECT_TRUE(waitUntil([&] { return out.has_value() || !api->requests.empty(); }));
        if (!api->requests.empty() && respond) {
            respond(api->requests.front());
            api->requests.pop_front();
        }
        EXPECT_TRUE(waitUntil([&] { return out.has_value(); }));
        return out ? *out : Result<ContactHistoryRepository::History>::error(QStringLiteral("no answer"));
    }

    std::shared_ptr<FakeHistoryApi> api = std::make_shared<FakeHistoryApi>();
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    std::shared_ptr<FakeNetworkStatusHandler> network = std::make_shared<FakeNetworkStatusHandler>(NetworkStatus::wifi);
    ContactHistoryRepositoryImpl repo{logger, network, api};
};

TEST_F(HistoryRepositoryTest, OfflineAnswersAnEmptyListWithoutARequest)
{
    network->status = NetworkStatus::wifi;
    network->platformStatus = NetworkStatus::none;  // the check finds the network gone
    const auto r = get(QStringLiteral("2125550142"), nullptr);
    ASSERT_TRUE(r.isSuccess());
    EXPECT_TRUE(r.value().isEmpty());
    EXPECT_EQ(network->checks, 1);
    EXPECT_TRUE(api->requests.empty());
}

TEST_F(HistoryRepositoryTest, UnreadableEntriesAreLeftOutInOrder)
{
    network->platformStatus = NetworkStatus::other;
    auto first = std::make_shared<HistoryCallModel>();
    first->uuid = QStringLiteral("h1");
    auto second = std::make_shared<HistoryCallModel>();
    second->uuid = QStringLiteral("h2");
    QString asked;
    const auto r = get(QStringLiteral("2125550142"), [&](FakeHistoryApi::Request& request) {
        asked = request.number;
        request.answer({nullptr, first, nullptr, second});
    });
    EXPECT_EQ(asked, QStringLiteral("2125550142"));
    ASSERT_TRUE(r.isSuccess());
    ASSERT_EQ(r.value().size(), 2);
    EXPECT_EQ(r.value()[0]->uuid, QStringLiteral("h1"));
    EXPECT_EQ(r.value()[1]->uuid, QStringLiteral("h2"));
}

TEST_F(HistoryRepositoryTest, AnUnreachableServiceIsTheNoNetworkText)
{
    const auto r = get(QStringLiteral("2125550142"),
                       [&](FakeHistoryApi::Request& request) { request.failed(hostLookupFailure()); });
    ASSERT_TRUE(r.isError());
    EXPECT_EQ(r.getError().text(), CustomLocalizationsDelegate::stringsBase->notNetworkConnect());
    EXPECT_EQ(logger->errors.size(), 1);
}

} // namespace
