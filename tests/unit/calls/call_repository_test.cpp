/*
 * Drives the call repository against service doubles answered by hand and a real cache in a
 * temporary folder, and checks paging, caching, offline answers, role gates and shared requests. A
 * test starts a repository call, waits until the request appears in the double's list, answers or
 * fails it and then waits for the callback; the fixture's helpers wrap that sequence. Tests steer
 * the next call by changing the network status, the roles or the stored data between calls. The
 * number of requests and of cache calls shows which path the repository took.
 */
#include "call_fakes.h"

#include "data/dao/base_dao_impl.h"
#include "data/dao/call_dao_impl.h"
#include "data/repositories_impl/call_repository_ls_impl.h"
#include "domain/exceptions/server_exception.h"
#include "domain/exceptions/socket_exception.h"
#include "res/strings/custom_localizations_delegate.h"
#include "support/fakes/fake_preferences.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using CallList = CallRepository::CallList;
using VoiceMailList = CallRepository::VoiceMailList;

// The real cache, counting the list writes and reads.
class CountingCallDao : public CallDaoImpl {
public:
    using CallDaoImpl::CallDaoImpl;
    // The count goes up when the read starts, before the real DAO has answered. A test can
    // therefore tell that the cache was left alone, and still gets real cached data when it was
    // not.
    void getCalls(int page, int pageSize, const QString& text, std::function<void(CallPage)> answer,
                  OnFailure failed) override
    {
        ++callReads;
        CallDaoImpl::getCalls(page, pageSize, text, std::move(answer), std::move(failed));
    }
    // Counts attempts, whatever the insert returns. A test that fills the cache through `dao` is
    // counted too, so callWrites is already 1 when its first repository call starts.
    bool insertCalls(const QList<std::optional<Call>>& calls) override
    {
        ++callWrites;
        return CallDaoImpl::insertCalls(calls);
    }
    QList<VoiceMailModel> getVoiceMails(int page, int pageSize, const QString& text) override
    {
        ++voiceMailReads;
        return CallDaoImpl::getVoiceMails(page, pageSize, text);
    }
    bool insertVoiceMails(const QList<std::optional<VoiceMailModel>>& list) override
    {
        ++voiceMailWrites;
        return CallDaoImpl::insertVoiceMails(list);
    }
    int callReads = 0, callWrites = 0, voiceMailReads = 0, voiceMailWrites = 0;
};

// Flattens a list to its ids in order, with a marker for an entry without a call, so that one
// comparison checks length, order and gaps together.
QStringList ids(const CallList& calls)
{
    QStringList out;
    for (const auto& c : calls) out << (c ? c->xmlCdrUuid : QStringLiteral("<empty>"));
    return out;
}

// Wraps a SocketException worded as a failed host lookup. The call history turns this one into the
// "no network" text, while the extension tests use it simply as a request that failed.
AppError hostLookupFailure()
{
    return AppError::of(SocketException(QStringLiteral("Failed host lookup: 'api.example.com'")));
}

// GoogleTest builds a new fixture for each test, so the request lists, counters, preferences and
// cache folder start out empty and the tests do not depend on their order.
class CallRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // cache that has no folder.
        ASSERT_TRUE(dir.isValid());
        // The DAO shares `prefs` with the fixture, so a test can look at stored values directly or
        // remove one behind the repository's back.
        dao = std::make_shared<CountingCallDao>(std::make_shared<BaseDAOImpl>(dir.path()), prefs);
        // The access manager is handed over as a function that reads `access` when called. Tests
        // change the flags on that object after the repository has been built, and the next call
        // is judged by the new roles.
        repo = std::make_shared<CallRepositoryLSImpl>(api, logger, userDao, dao, voiceApi, network,
                                                      [this] { return access; });
    }

    // Runs `start` (one repository call), then `serve` (the service
    // double's part), and waits for the answer, which must not come during
    // the repository call.
    template <class T, class Start>
    Result<T> await(Start start, const std::function<void()>& serve = {})
    {
        std::optional<Result<T>> out;
        // True only while `start` runs. The callback sees it by reference, so an answer given
        // inside the repository call finds it true and fails the test, while one given by `serve`
        // or from the event loop finds it false.
        bool inCall = true;
        start([&](Result<T> r) {
            EXPECT_FALSE(inCall) << "answered during the call";
            out = std::move(r);
        });
        inCall = false;
        // Runs as soon as `start` has returned, without waiting for a request. Where the request
        // goes out on a later turn of the event loop, `serve` has to wait for it itself, as the
        // business number test does.
        if (serve) serve();
        EXPECT_TRUE(waitUntil([&] { return out.has_value(); }));
        // After a timeout the failure is already recorded above. The error result keeps the caller
        // from reading an empty optional.
        return out ? *out : Result<T>::error(QStringLiteral("no answer"));
    }

    // getCalls; a request that goes out is answered with `page`.
    Result<CallList> calls(const QString& text, std::optional<CallList> page, bool isPaginate = false,
                           bool refresh = false)
    {
        // Requests stay in the double's list for the whole test, so a new one is recognised by
        // growth: with one request listed before, the wait below ends at two.
        const size_t before = api->lists.size();
        std::optional<Result<CallList>> out;
        repo->getCalls(text, [&](Result<CallList> r) { out = std::move(r); }, isPaginate, refresh);
        // A given `page` means that a request is expected. The wait also ends on an early answer,
        // so a missing request is reported by the count and not by a timeout. Without a page the
        // repository has to answer from memory or from the cache; a request sent by mistake would
        // stay open and fail the last wait.
        if (page) {
            EXPECT_TRUE(waitUntil([&] { return api->lists.size() > before || out.has_value(); }));
            EXPECT_EQ(api->lists.size(), before + 1) << "no request for \"" << text.toStdString() << '"';
            if (api->lists.size() > before) api->lists.back().answer(*page);
        }
        EXPECT_TRUE(waitUntil([&] { return out.has_value(); }));
        return out ? *out : Result<CallList>::error(QStringLiteral("no answer"));
    }

    // The same sequence as `calls`, against the voicemail double. It has no refresh switch, so a
    // repeated text reaches the service only with `isPaginate` or after the held list is gone.
    Result<VoiceMailList> voiceMails(const QString& text, std::optional<VoiceMailList> page, bool isPaginate = false)
    {
        const size_t before = voiceApi->lists.size();
        std::optional<Result<VoiceMailList>> out;
        repo->getVoiceMails(text, [&](Result<VoiceMailList> r) { out = std::move(r); }, isPaginate);
        if (page) {
            EXPECT_TRUE(waitUntil([&] { return voiceApi->lists.size() > before || out.has_value(); }));
            EXPECT_EQ(voiceApi->lists.size(), before + 1) << "no request for \"" << text.toStdString() << '"';
            if (voiceApi->lists.size() > before) voiceApi->lists.back().answer(*page);
        }
        EXPECT_TRUE(waitUntil([&] { return out.has_value(); }));
        return out ? *out : Result<VoiceMailList>::error(QStringLiteral("no answer"));
    }

    QList<Extension> extensions()
    {
        // Answered from what is held; a request that goes out is not answered.
        auto out = std::make_shared<std::optional<QList<Extension>>>();
        const size_t before = api->extensions.size();
        // `out` is shared and captured by value because the wait may end on a new request while
        // the callback is still pending. An answer that comes later then writes into memory the
        // callback itself keeps alive.
        repo->getExtensions([out](const QList<Extension>& list) { *out = list; });
        EXPECT_TRUE(waitUntil([&] { return out->has_value() || api->extensions.size() > before; }));
        // An empty list stands for an empty answer as well as for a request left open. A test that
        // has to tell them apart also checks the size of `api->extensions`.
        return out->value_or(QList<Extension>());
    }

    // Declared first and therefore destroyed last: the folder is removed after the fixture has
    // released `dao` and `repo`, which work on the files in it.
    QTemporaryDir dir;
    std::shared_ptr<FakePreferences> prefs = std::make_shared<FakePreferences>();
    std::shared_ptr<FakeCallApi> api = std::make_shared<FakeCallApi>();
    std::shared_ptr<FakeVoiceMailApi> voiceApi = std::make_shared<FakeVoiceMailApi>();
    std::shared_ptr<CallsLogger> logger = std::make_shared<CallsLogger>();
    std::shared_ptr<CallsUserDao> userDao = std::make_shared<CallsUserDao>();
    // Two values matter here: `status` is what is known at the moment, and `platformStatus` is
    // what a check finds. Setting only the second shows whether the repository asks before it
    // decides; `checks` counts how often it did.
    std::shared_ptr<FakeNetworkStatusHandler> network = std::make_shared<FakeNetworkStatusHandler>(NetworkStatus::wifi);
    std::shared_ptr<FakeAccessManager> access =
        std::make_shared<FakeAccessManager>(FakeAccessManager::Flags{.texting = false, .fax = false});
    std::shared_ptr<CountingCallDao> dao;
    std::shared_ptr<CallRepositoryLSImpl> repo;
};

// --- Call history paging

TEST_F(CallRepositoryTest, TheSameTextTwiceSendsOneRequest)
{
    // Twelve calls are fewer than a page of 30, yet the list counts as loaded. The second call has
    // the same text and neither paginates nor refreshes, so it is answered from memory.
    ASSERT_TRUE(calls(QString(), callPage("c", 12)).isSuccess());
    const Result<CallList> again = calls(QString(), std::nullopt);
    ASSERT_TRUE(again.isSuccess());
    EXPECT_EQ(again.value().size(), 12);
    EXPECT_EQ(api->lists.size(), 1u);
    EXPECT_EQ(api->lists.front().domain, QStringLiteral("dom-1"));
    EXPECT_EQ(api->lists.front().pageSize, 30);
}

// Whether the held list is reused is decided without regard to case, but the text remembered is
// the one asked for last: "Ann" gets the list of "ann" and becomes lastCallTerms. "anna" is a
// different text, so the request is for page 1 again and the answer replaces the list.
TEST_F(CallRepositoryTest, TextComparedWithoutCaseReusesTheListAndOtherTextStartsAgain)
{
    ASSERT_TRUE(calls(QStringLiteral("ann"), callPage("ann", 3)).isSuccess());
    const Result<CallList> upper = calls(QStringLiteral("Ann"), std::nullopt);
    EXPECT_EQ(ids(upper.value()), (QStringList{"ann-1", "ann-2", "ann-3"}));
    EXPECT_EQ(repo->lastCallTerms(), QStringLiteral("Ann"));
    const Result<CallList> longer = calls(QStringLiteral("anna"), callPage("anna", 1));
    EXPECT_EQ(api->lists.back().page, 1);
    EXPECT_EQ(api->lists.back().text, QStringLiteral("anna"));
    EXPECT_EQ(ids(longer.value()), QStringList{"anna-1"});
}

TEST_F(CallRepositoryTest, PagesOfThirtyAdvanceTheCounterAndLaterPagesSkipWhatIsListed)
{
    ASSERT_TRUE(calls(QString(), callPage("c", 30)).isSuccess());
    // The counter names the page to ask for next and moves on after a full page: 30 calls take it
    // from 1 to 2. The 12 entries of page 2 then leave it where it is.
    EXPECT_EQ(repo->callPage(), 2);

    // Page 2 holds 12 calls, 2 of them already listed.
    CallList page2 = callPage("c", 10, 31);
    page2.append(callPage("c", 2, 29));  // c-29, c-30
    // 30 listed calls plus 12 received, less c-29 and c-30 which are already there, make 40.
    // Duplicates are recognised by id, although they come at the end of the page.
    const Result<CallList> grown = calls(QString(), page2, true);
    EXPECT_EQ(api->lists.back().page, 2);
    ASSERT_TRUE(grown.isSuccess());
    EXPECT_EQ(grown.value().size(), 40);
    EXPECT_EQ(repo->callPage(), 2);  // not a full page: the end of the list

    // At the end the same page is asked again; only new calls are added.
    CallList again = callPage("c", 11, 31);
    // The answer is c-31 to c-41 with a gap in it. Ten of these calls are listed and the gap is
    // dropped on a later page, so the list grows by c-41 alone, from 40 to 41.
    again.insert(3, std::nullopt);
    const Result<CallList> more = calls(QString(), again, true);
    EXPECT_EQ(api->lists.back().page, 2);
    EXPECT_EQ(more.value().size(), 41);
    EXPECT_EQ(more.value().last()->xmlCdrUuid, QStringLiteral("c-41"));
    EXPECT_EQ(ids(more.value()).filter(QStringLiteral("<empty>")).size(), 0);
}

// A first page is taken as it came, and a gap counts towards its size: 29 calls and one empty
// entry make 30 and move the counter to 2. The empty second page adds nothing and leaves both the
// list and the counter alone.
TEST_F(CallRepositoryTest, AFirstPageKeepsItsEmptyEntriesAndAnEmptyPageChangesNothing)
{
    CallList first = callPage("c", 29);
    first.insert(4, std::nullopt);
    const Result<CallList> r = calls(QString(), first);
    EXPECT_EQ(r.value().size(), 30);
    EXPECT_FALSE(r.value().at(4).has_value());
    EXPECT_EQ(repo->callPage(), 2);
    EXPECT_EQ(calls(QString(), CallList(), true).value().size(), 30);
    EXPECT_EQ(repo->callPage(), 2);
}

TEST_F(CallRepositoryTest, RefreshStartsAgainAtPageOne)
{
    ASSERT_TRUE(calls(QString(), callPage("c", 30)).isSuccess());
    // Without the refresh flag this repeated text would be answered from memory. With it, page 1
    // is requested although the counter stands at 2, and the two new calls replace the thirty
    // instead of joining them.
    const Result<CallList> fresh = calls(QString(), callPage("n", 2), false, true);
    EXPECT_EQ(api->lists.back().page, 1);
    EXPECT_EQ(ids(fresh.value()), (QStringList{"n-1", "n-2"}));
}

TEST_F(CallRepositoryTest, OnlyAListWithoutSearchTextFromTheServiceIsCached)
{
    ASSERT_TRUE(calls(QString(), callPage("c", 30)).isSuccess());
    // The write may follow the answer, so it is waited for. The count has to stand at 1 before the
    // search starts, or the check after it could not tell which of the two lists was written.
    ASSERT_TRUE(waitUntil([&] { return dao->callWrites == 1; }));
    ASSERT_TRUE(calls(QStringLiteral("212"), callPage("s", 5)).isSuccess());
    // The cache is written on the event loop: every step the answer left
    // there has run.
    settle();
    EXPECT_EQ(dao->callWrites, 1);

    network->platformStatus = NetworkStatus::none;
    // The last text was "212", so the empty text starts a new search and the list in memory cannot
    // answer it. This is what leads to the single cache read counted below.
    const Result<CallList> offline = calls(QString(), std::nullopt);
    ASSERT_TRUE(offline.isSuccess());
    EXPECT_EQ(offline.value().size(), 30);  // the cached list
    EXPECT_EQ(offline.value().first()->xmlCdrUuid, QStringLiteral("c-1"));
    settle();
    EXPECT_EQ(dao->callWrites, 1);  // offline nothing is written
    EXPECT_EQ(dao->callReads, 1);
}

TEST_F(CallRepositoryTest, OfflineServesPagesOfTheCacheAndRefreshesTheStatusFirst)
{
    // 45 calls are one full page and a half: page 1 gives 30 and moves the counter to 2, and page
    // 2 adds the remaining 15.
    ASSERT_TRUE(dao->insertCalls(callPage("cached", 45)));
    network->platformStatus = NetworkStatus::none;
    const Result<CallList> first = calls(QString(), std::nullopt);
    EXPECT_EQ(network->checks, 1);
    EXPECT_EQ(first.value().size(), 30);
    EXPECT_EQ(repo->callPage(), 2);
    const Result<CallList> second = calls(QString(), std::nullopt, true);
    EXPECT_EQ(second.value().size(), 45);
    EXPECT_TRUE(api->lists.empty());
}

// The cache may hold calls of whoever was signed in before, so without the role it is not read,
// online or offline. The answer is still a success, with an empty list.
TEST_F(CallRepositoryTest, WithoutTheCallRoleTheListIsEmptyAndTheCacheUnread)
{
    ASSERT_TRUE(dao->insertCalls(callPage("previous-user", 10)));
    access->call = false;
    for (NetworkStatus status : {NetworkStatus::wifi, NetworkStatus::none}) {
        network->platformStatus = status;
        // The refresh flag keeps the second pass from being answered by whatever the first one
        // left in memory, so both network states are really tried.
        const Result<CallList> r = calls(QString(), std::nullopt, false, true);
        ASSERT_TRUE(r.isSuccess());
        EXPECT_TRUE(r.value().isEmpty());
    }
    EXPECT_TRUE(api->lists.empty());
    EXPECT_EQ(dao->callReads, 0);

    // The role given back: the list loads again.
    access->call = true;
    network->platformStatus = NetworkStatus::wifi;
    // The same empty text, now without refresh, still sends a request. The empty answers given
    // while the role was missing must not count as a loaded list, or the history would stay empty
    // after the role returns.
    EXPECT_EQ(calls(QString(), callPage("c", 3)).value().size(), 3);
}

TEST_F(CallRepositoryTest, AFailureKeepsTheLastTextAndNamesAnUnreachableService)
{
    // A search text is taken over when its answer succeeds. "carl" fails, so "bob" stays
    // remembered, and the second "carl" is still a new text that goes out as the third request.
    ASSERT_TRUE(calls(QStringLiteral("bob"), callPage("bob", 2)).isSuccess());
    std::optional<Result<CallList>> out;
    repo->getCalls(QStringLiteral("carl"), [&](Result<CallList> r) { out = std::move(r); });
    ASSERT_TRUE(waitUntil([&] { return api->lists.size() == 2; }));
    api->lists.back().failed(hostLookupFailure());
    ASSERT_TRUE(waitUntil([&] { return out.has_value(); }));
    ASSERT_TRUE(out->isError());
    EXPECT_EQ(out->getError().text(), CustomLocalizationsDelegate::stringsBase->notNetworkConnect());
    EXPECT_EQ(repo->lastCallTerms(), QStringLiteral("bob"));

    out.reset();
    repo->getCalls(QStringLiteral("carl"), [&](Result<CallList> r) { out = std::move(r); });
    ASSERT_TRUE(waitUntil([&] { return api->lists.size() == 3; }));
    api->lists.back().failed(AppError::of(ServerException(500, QStringLiteral("boom"))));
    ASSERT_TRUE(waitUntil([&] { return out.has_value(); }));
    // A server failure keeps its type on the way through, so a caller can still tell it from the
    // unreachable service above, which is recognised by its text.
    ASSERT_NE(out->getError().as<ServerException>(), nullptr);
    EXPECT_FALSE(logger->errors.isEmpty());
}

TEST_F(CallRepositoryTest, APageOfAnEarlierSearchIsNotAddedToANewOne)
{
    std::optional<Result<CallList>> slow, fast;
    repo->getCalls(QStringLiteral("old"), [&](Result<CallList> r) { slow = std::move(r); });
    ASSERT_TRUE(waitUntil([&] { return api->lists.size() == 1; }));
    repo->getCalls(QStringLiteral("new"), [&](Result<CallList> r) { fast = std::move(r); });
    ASSERT_TRUE(waitUntil([&] { return api->lists.size() == 2; }));
    // The newer search is answered first and the older one last. The late page is dropped, but its
    // caller is not left waiting: it receives the list now held, new-1 and new-2, instead of its
    // own five calls.
    api->lists[1].answer(callPage("new", 2));
    api->lists[0].answer(callPage("old", 5));
    ASSERT_TRUE(waitUntil([&] { return slow && fast; }));
    EXPECT_EQ(ids(slow->value()), (QStringList{"new-1", "new-2"}));
    EXPECT_EQ(repo->lastCallTerms(), QStringLiteral("new"));
}

TEST_F(CallRepositoryTest, CleanCacheForgetsTheListsAndTheirTexts)
{
    // A full page is used on purpose: it moves the counter to 2, so the 1 checked after cleanCache
    // cannot be left over from the start.
    ASSERT_TRUE(calls(QStringLiteral("bob"), callPage("bob", 30)).isSuccess());
    ASSERT_TRUE(voiceMails(QString(), voiceMailPage("v", 3)).isSuccess());
    repo->cleanCache();
    EXPECT_EQ(repo->lastCallTerms(), QString());
    EXPECT_EQ(repo->lastVoiceMailTerms(), QString());
    EXPECT_EQ(repo->callPage(), 1);
    // The text is the same as before, so this request goes out only because the list and its text
    // were forgotten. The single call also shows that nothing of the old thirty was kept.
    EXPECT_EQ(calls(QStringLiteral("bob"), callPage("bob", 1)).value().size(), 1);
}

// --- Voicemail

TEST_F(CallRepositoryTest, VoiceMailsPageLikeCallsWithTheVoicemailRole)
{
    // As after a fresh sign-in: no connectivity notice yet. The status is
    // asked for first, so the first page comes from the service, not from
    // the empty cache.
    network->status = NetworkStatus::none;
    ASSERT_TRUE(voiceMails(QString(), voiceMailPage("v", 30)).isSuccess());
    EXPECT_EQ(repo->voiceMailPage(), 2);
    EXPECT_EQ(network->checks, 1);
    EXPECT_EQ(dao->voiceMailReads, 0);
    // The page holds v-29 to v-33 and a gap. v-29 and v-30 are listed already and the gap is
    // dropped, so three are added to the 30.
    VoiceMailList next = voiceMailPage("v", 5, 29);
    next.append(std::nullopt);
    EXPECT_EQ(voiceMails(QString(), next, true).value().size(), 33);
    // Both pages were loaded without a search text and both are written to the cache, hence two
    // writes.
    ASSERT_TRUE(waitUntil([&] { return dao->voiceMailWrites == 2; }));

    network->platformStatus = NetworkStatus::none;
    // Offline the text is looked up among the cached voicemails, where this number matches v-1
    // alone. It is also a new text, so the held list of 33 is not used.
    const Result<VoiceMailList> offline = voiceMails(QStringLiteral("7185550001"), std::nullopt);
    ASSERT_EQ(offline.value().size(), 1);
    EXPECT_EQ(offline.value().first()->voicemailMessageUuid, QStringLiteral("v-1"));

    access->voicemail = false;
    // Another new text, so memory cannot answer it. Without the voicemail role the cache stays
    // unread as well: the one read counted below belongs to the offline search before.
    const Result<VoiceMailList> denied = voiceMails(QStringLiteral("other"), std::nullopt);
    EXPECT_TRUE(denied.value().isEmpty());
    EXPECT_EQ(dao->voiceMailReads, 1);
}

// --- Extensions

TEST_F(CallRepositoryTest, ExtensionsAreAskedOnceUntilTheCacheIsCleaned)
{
    const QList<Extension> list{{QStringLiteral("u1"), QStringLiteral("1001"), std::nullopt, QStringLiteral("Dana")},
                                {QStringLiteral("u2"), QStringLiteral("1002"), std::nullopt, QStringLiteral("1002")}};
    std::optional<QList<Extension>> first;
    repo->getExtensions([&](const QList<Extension>& l) { first = l; });
    ASSERT_TRUE(waitUntil([&] { return !api->extensions.empty(); }));
    EXPECT_EQ(api->extensions.front().args, QStringList{"dom-1"});
    api->extensions.front().answer(list);
    ASSERT_TRUE(waitUntil([&] { return first.has_value(); }));
    EXPECT_EQ(*first, list);
    // The helper returns an empty list when a request goes out, so equality here means the list
    // came from memory.
    EXPECT_EQ(extensions(), list);
    EXPECT_EQ(api->extensions.size(), 1u);
    // The stored copy may be written after the callback has run, so the test waits for it instead
    // of reading it once.
    ASSERT_TRUE(waitUntil([&] { return dao->getExtensions() == list; }));

    repo->cleanCache();
    std::optional<QList<Extension>> afterFailure;
    repo->getExtensions([&](const QList<Extension>& l) { afterFailure = l; });
    ASSERT_TRUE(waitUntil([&] { return api->extensions.size() == 2; }));
    api->extensions.back().failed(hostLookupFailure());
    ASSERT_TRUE(waitUntil([&] { return afterFailure.has_value(); }));
    EXPECT_TRUE(afterFailure->isEmpty());  // a failure answers the list held
}

// Several screens ask for the extensions at once when the home shell opens
// (the call manager, the profile card): they share one request, answered or
// failed, and the next request after it goes out again.
TEST_F(CallRepositoryTest, CallersAskingWhileTheExtensionsRequestIsOutShareIt)
{
    const QList<Extension> list{{QStringLiteral("u1"), QStringLiteral("1001"), std::nullopt, QStringLiteral("Dana")}};
    // The failed round has to come first. A failure leaves nothing in memory, so the second round
    // sends a request again; after an answered round the held list would serve everyone and no
    // request would go out.
    for (const bool answered : {false, true}) {
        SCOPED_TRACE(answered ? "answered" : "failed");
        const size_t before = api->extensions.size();
        std::vector<std::optional<QList<Extension>>> got(3);
        repo->getExtensions([&](const QList<Extension>& l) { got[0] = l; });
        repo->getExtensions([&](const QList<Extension>& l) { got[1] = l; });
        // The outer optional tells whether the callback has run, the inner one is its answer,
        // which is empty when no own extension was found.
        std::optional<std::optional<Extension>> own;
        userDao->sip = SipConfigModel{QStringLiteral("1001"), QStringLiteral("secret"), QStringLiteral("1001")};
        // myExtension finds its entry in the same list and joins the open request. It stands
        // between the other callers to show that sharing does not depend on who asks first or
        // last.
        repo->myExtension([&](const std::optional<Extension>& e) { own = e; });
        repo->getExtensions([&](const QList<Extension>& l) { got[2] = l; });
        ASSERT_TRUE(waitUntil([&] { return api->extensions.size() > before; }));
        // The wait above ends at the first request. This lets queued events run, so that a second
        // request would have gone out before they are counted.
        QCoreApplication::processEvents();
        ASSERT_EQ(api->extensions.size(), before + 1);
        if (answered) api->extensions.back().answer(list);
        else api->extensions.back().failed(hostLookupFailure());
        ASSERT_TRUE(waitUntil([&] { return got[0] && got[1] && got[2] && own; }));
        for (const auto& l : got) EXPECT_EQ(*l, answered ? list : QList<Extension>());
        EXPECT_EQ(own->has_value(), answered);
    }
    // Held in memory now: no further request.
    EXPECT_EQ(extensions(), list);
    // One request for each of the two rounds; the call just above added none.
    EXPECT_EQ(api->extensions.size(), 2u);
}

TEST_F(CallRepositoryTest, AnExtensionsRequestOfAnEarlierDomainIsNotShared)
{
    std::optional<QList<Extension>> old;
    repo->getExtensions([&](const QList<Extension>& l) { old = l; });
    ASSERT_TRUE(waitUntil([&] { return api->extensions.size() == 1; }));
    // Clearing while a request is out detaches it: the next caller does not join it but sends its
    // own.
    repo->cleanCache();  // a domain change
    std::optional<QList<Extension>> fresh;
    repo->getExtensions([&](const QList<Extension>& l) { fresh = l; });
    ASSERT_TRUE(waitUntil([&] { return api->extensions.size() == 2; }));
    const QList<Extension> newList{{QStringLiteral("u9"), QStringLiteral("2001"), std::nullopt, QStringLiteral("Eve")}};
    api->extensions.back().answer(newList);
    ASSERT_TRUE(waitUntil([&] { return fresh.has_value(); }));
    EXPECT_EQ(*fresh, newList);
    // The older request is answered last, so a repository that kept whichever answer came last
    // would end up with u1. Its caller is still answered, but the held list stays that of the new
    // domain.
    api->extensions.front().answer({{QStringLiteral("u1"), QStringLiteral("1001"), std::nullopt, QStringLiteral("Dana")}});
    ASSERT_TRUE(waitUntil([&] { return old.has_value(); }));
    EXPECT_EQ(extensions(), newList);  // the earlier domain's answer is not kept
}

TEST_F(CallRepositoryTest, ExtensionsOfflineComeFromTheCacheAndWithoutTheRoleNone)
{
    ASSERT_TRUE(dao->insertExtensions({{QStringLiteral("u1"), QStringLiteral("1001"), std::nullopt, QStringLiteral("Dana")}}));
    // The two gates are tried in turn. Online without the call role, no request goes out and the
    // cached extension is not given either. Offline the cached extension is given, although the
    // role is still off.
    access->call = false;
    EXPECT_TRUE(extensions().isEmpty());
    EXPECT_TRUE(api->extensions.empty());
    // Both values are set, so the repository finds itself offline whether or not it asks for the
    // status first.
    network->status = network->platformStatus = NetworkStatus::none;
    EXPECT_EQ(extensions().size(), 1);
}

// Right after a sign-in nothing has asked for the network status yet: it is
// still none. The extensions are not taken from the (empty) offline copy
// then, the status is asked first and the service answers.
TEST_F(CallRepositoryTest, ExtensionsAskTheNetworkStatusFirst)
{
    network->status = NetworkStatus::none;
    userDao->sip = SipConfigModel{QStringLiteral("1001"), QStringLiteral("secret"), QStringLiteral("1001")};
    const QList<Extension> list{{QStringLiteral("u1"), QStringLiteral("1001"), std::nullopt, QStringLiteral("Dana")}};
    std::optional<std::optional<Extension>> own;
    repo->myExtension([&](const std::optional<Extension>& e) { own = e; });
    // The wait also ends on an early answer. If the empty offline copy were used, the request
    // count below would report it at once instead of a timeout.
    ASSERT_TRUE(waitUntil([&] { return !api->extensions.empty() || own.has_value(); }));
    EXPECT_EQ(network->checks, 1);
    ASSERT_EQ(api->extensions.size(), 1u);
    api->extensions.front().answer(list);
    ASSERT_TRUE(waitUntil([&] { return own.has_value(); }));
    ASSERT_TRUE(own->has_value());
    EXPECT_EQ((*own)->extension, QStringLiteral("1001"));
}

TEST_F(CallRepositoryTest, TheOwnExtensionIsTheLastMatchAndIsStored)
{
    userDao->sip = SipConfigModel{QStringLiteral("1002"), QStringLiteral("secret"), QStringLiteral("1002")};
    std::optional<std::optional<Extension>> own;
    repo->myExtension([&](const std::optional<Extension>& e) { own = e; });
    ASSERT_TRUE(waitUntil([&] { return !api->extensions.empty(); }));
    // Two entries carry the extension 1002 of the SIP configuration, and the later one, u3, wins
    // over u1. The match is also written to the preferences as text, where its name can be found.
    api->extensions.front().answer({{QStringLiteral("u1"), QStringLiteral("1002"), std::nullopt, QStringLiteral("First")},
                                    {QStringLiteral("u2"), QStringLiteral("1001"), std::nullopt, QStringLiteral("Dana")},
                                    {QStringLiteral("u3"), QStringLiteral("1002"), std::nullopt, QStringLiteral("Last")}});
    ASSERT_TRUE(waitUntil([&] { return own.has_value(); }));
    ASSERT_TRUE(own->has_value());
    EXPECT_EQ((*own)->extensionUuid, QStringLiteral("u3"));
    EXPECT_TRUE(prefs->values.value(QStringLiteral("extensionDetails")).toString().contains(QStringLiteral("Last")));

    // The list is still in memory, but without a SIP configuration there is nothing to compare it
    // with, so the answer is no extension.
    userDao->sip.reset();
    own.reset();
    repo->myExtension([&](const std::optional<Extension>& e) { own = e; });
    ASSERT_TRUE(waitUntil([&] { return own.has_value(); }));
    EXPECT_FALSE(own->has_value());
}

// --- Numbers

Destination number(const char* uuid, const char* digits)
{
    // The remaining fields keep their defaults, so two values built from the same arguments
    // compare equal in the checks below.
    Destination d;
    d.destinationUuid = QString::fromUtf8(uuid);
    d.destinationNumber = QString::fromUtf8(digits);
    return d;
}

TEST_F(CallRepositoryTest, TheFirstBusinessNumberBecomesTheDefaultOnlyWhenNoneIsStored)
{
    // Plays one full round and removes the request afterwards. The list is then empty again, so
    // the wait of the next round can only be ended by a new request.
    auto load = [&](QList<Destination> answer) {
        return await<QList<Destination>>(
            [&](auto done) { repo->getVoiceDestinations(done); },
            [&] {
                ASSERT_TRUE(waitUntil([&] { return !api->destinations.empty(); }));
                EXPECT_EQ(api->destinations.back().args, (QStringList{"dom-1", "1"}));
                api->destinations.back().answer(answer);
                api->destinations.pop_back();
            });
    };
    // The first load finds no default and stores d1. The second list does not contain d1, yet the
    // default stays. The cached list, in contrast, is replaced and holds d2 alone.
    ASSERT_TRUE(load({number("d1", "3055550100"), number("d2", "3055550199")}).isSuccess());
    EXPECT_EQ(repo->getDestinationSettings().value(), number("d1", "3055550100"));
    ASSERT_TRUE(load({number("d2", "3055550199")}).isSuccess());
    EXPECT_EQ(repo->getDestinationSettings().value(), number("d1", "3055550100"));
    EXPECT_EQ(dao->getDestination("1"), QList<Destination>{number("d2", "3055550199")});

    // Setting `status` is enough here: this path trusts the known status without a check. A check
    // would find wifi again, and the request it led to would stay unanswered and fail the wait.
    network->status = NetworkStatus::none;
    const auto offline = await<QList<Destination>>([&](auto done) { repo->getVoiceDestinations(done); });
    EXPECT_EQ(offline.value(), QList<Destination>{number("d2", "3055550199")});
}

TEST_F(CallRepositoryTest, TheFavouriteNumberIsHeldOnceKnownAndOfflineWithoutOneIsNone)
{
    network->status = NetworkStatus::none;
    const auto none = await<std::optional<Destination>>([&](auto done) { repo->getFavoriteDestination(done); });
    // Having no favourite offline is a success without a number, not an error.
    ASSERT_TRUE(none.isSuccess());
    EXPECT_EQ(none.value(), std::nullopt);

    network->status = NetworkStatus::wifi;
    const auto fetched = await<std::optional<Destination>>(
        [&](auto done) { repo->getFavoriteDestination(done); },
        [&] {
            // The request is checked without a wait because it goes out during the repository call
            // itself, unlike the one for the business numbers.
            ASSERT_EQ(api->favorites.size(), 1u);
            api->favorites.front().answer(number("f1", "3055550100"));
        });
    EXPECT_EQ(fetched.value(), number("f1", "3055550100"));
    // The fetched number is stored as well as held in memory, so it can be read back offline after
    // memory has been cleared.
    EXPECT_EQ(dao->getDestination("3", true), QList<Destination>{number("f1", "3055550100")});
    const auto held = await<std::optional<Destination>>([&](auto done) { repo->getFavoriteDestination(done); });
    EXPECT_EQ(held.value(), number("f1", "3055550100"));
    EXPECT_EQ(api->favorites.size(), 1u);

    EXPECT_TRUE(repo->updateFavoriteDestinationAfterUpdateOnServer(number("f2", "3055550111")));
    // cleanCache drops the number held in memory and leaves the stored one. That f2 is found
    // offline afterwards shows that the update had reached the stored copy.
    repo->cleanCache();
    network->status = NetworkStatus::none;
    const auto cached = await<std::optional<Destination>>([&](auto done) { repo->getFavoriteDestination(done); });
    EXPECT_EQ(cached.value(), number("f2", "3055550111"));
}

TEST_F(CallRepositoryTest, RoleAndNetworkGates)
{
    // The first three flags set up the roles and the network of a row; the last four name the
    // requests that must go out under them.
    struct Case {
        const char* name;
        bool call, block, online;
        bool forwardingSent, blockSent, unblockSent, verificationSent;
    };
    // Forwarding and verification need the call role and the network. Unblocking needs both roles
    // and the network. Blocking needs both roles but is sent even when the known status is
    // offline, which is why the second row differs in that one column.
    const Case cases[] = {
        {"all", true, true, true, true, true, true, true},
        {"offline", true, true, false, false, true, false, false},
        {"no call role", false, true, true, false, false, false, false},
        {"no block role", true, false, true, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        access->call = c.call;
        access->callBlock = c.block;
        network->status = c.online ? NetworkStatus::wifi : NetworkStatus::none;
        // The doubles keep the requests of earlier rows, so each row counts from where the one
        // before it stopped.
        const size_t updates = api->updates.size(), blocks = api->blocks.size(), unblocks = api->unblocks.size(),
                     sends = api->sends.size();
        // A request that goes out is answered by the service double.
        const auto forwarding = await<bool>(
            [&](auto done) { repo->saveCallForwarding(number("d1", "1"), done); },
            [&] {
                if (api->updates.size() > updates) api->updates.back().answer(true);
            });
        const auto block = await<bool>(
            [&](auto done) { repo->blockNumber(QStringLiteral("800"), QStringLiteral("spam"), done); },
            [&] {
                if (api->blocks.size() > blocks) api->blocks.back().answer(true);
            });
        const auto unblock = await<bool>(
            [&](auto done) { repo->unblockNumber(QStringLiteral("b1"), done); },
            [&] {
                if (api->unblocks.size() > unblocks) api->unblocks.back().answer(true);
            });
        const auto send = await<CallRepository::NumberVerification>(
            [&](auto done) { repo->sendNumberVerification(QStringLiteral("+13055550111"), done); },
            [&] {
                if (api->sends.size() > sends)
                    api->sends.back().answer({{QStringLiteral("result"), true}, {QStringLiteral("verification"), false}});
            });
        EXPECT_EQ(api->updates.size() - updates, c.forwardingSent ? 1u : 0u);
        EXPECT_EQ(api->blocks.size() - blocks, c.blockSent ? 1u : 0u);
        EXPECT_EQ(api->unblocks.size() - unblocks, c.unblockSent ? 1u : 0u);
        EXPECT_EQ(api->sends.size() - sends, c.verificationSent ? 1u : 0u);
        // A closed gate is answered by the repository itself with false, or with an empty map for
        // the verification. The double answers true or a filled map, so the value shows the same
        // as the request count.
        EXPECT_EQ(forwarding.value(), c.forwardingSent);
        EXPECT_EQ(block.value(), c.blockSent);
        EXPECT_EQ(unblock.value(), c.unblockSent);
        EXPECT_EQ(send.value().isEmpty(), !c.verificationSent);
    }
}

// --- Cellular calls and verification

TEST_F(CallRepositoryTest, ACellularCallNeedsBothStoredNumbersAndANumber)
{
    const auto request = [&](const QString& to) { return await<bool>([&](auto done) { repo->disaCall(to, done); }); };
    // One missing piece is supplied per step. First nothing is stored, then there is a business
    // number but the SIM number is empty, then both are there but the number to call is empty. All
    // three end in no_data before a request is sent.
    EXPECT_EQ(request(QStringLiteral("2125550142")).getError().text(), QStringLiteral("no_data"));
    ASSERT_TRUE(repo->saveSimPhoneNumber({QString(), true}).isSuccess());
    ASSERT_TRUE(repo->saveDestinationSettings(number("d1", "3055550100")).isSuccess());
    EXPECT_EQ(request(QStringLiteral("2125550142")).getError().text(), QStringLiteral("no_data"));
    ASSERT_TRUE(repo->saveSimPhoneNumber({QStringLiteral("+13055550111"), true}).isSuccess());
    EXPECT_EQ(request(QString()).getError().text(), QStringLiteral("no_data"));
    EXPECT_TRUE(api->disa.empty());

    const auto sent = await<bool>(
        [&](auto done) { repo->disaCall(QStringLiteral("2125550142"), done); },
        [&] {
            ASSERT_EQ(api->disa.size(), 1u);
            // The order is the stored SIM number, the number to call and the stored business
            // number. A swap of two of them would still be three valid strings, so the whole list
            // is compared.
            EXPECT_EQ(api->disa.front().args, (QStringList{"+13055550111", "2125550142", "3055550100"}));
            api->disa.front().answer(true);
        });
    EXPECT_TRUE(sent.value());
}

TEST_F(CallRepositoryTest, AnAcceptedCodeStoresTheNumberAndARefusedOneKeepsTheOld)
{
    ASSERT_TRUE(repo->saveSimPhoneNumber({QStringLiteral("+13055550100"), true}).isSuccess());
    const auto refused = await<bool>(
        [&](auto done) { repo->verifyPhoneNumber(QStringLiteral("+13055550111"), QStringLiteral("000000"), done); },
        [&] {
            ASSERT_EQ(api->checks.size(), 1u);
            api->checks.front().failed(AppError::of(ServerException(400, QStringLiteral("Invalid code"))));
        });
    ASSERT_TRUE(refused.isError());
    EXPECT_NE(refused.getError().as<ServerException>(), nullptr);
    // The new number is stored after the service has accepted its code, so the refusal leaves the
    // earlier one, ending in 0100, untouched.
    EXPECT_EQ(repo->getSimPhoneNumber().value(), (SimPhoneNumber{QStringLiteral("+13055550100"), true}));

    const auto accepted = await<bool>(
        [&](auto done) { repo->verifyPhoneNumber(QStringLiteral("+13055550111"), QStringLiteral("246810"), done); },
        [&] {
            api->checks.back().answer(true);
        });
    EXPECT_TRUE(accepted.value());
    EXPECT_EQ(repo->getSimPhoneNumber().value(), (SimPhoneNumber{QStringLiteral("+13055550111"), true}));

    // The accepted number is still stored, but without the call role it reads as none. A
    // verification is then answered with false and not sent: the two requests counted below are
    // the refused and the accepted one.
    access->call = false;
    EXPECT_EQ(repo->getSimPhoneNumber().value(), std::nullopt);
    const auto denied = await<bool>(
        [&](auto done) { repo->verifyPhoneNumber(QStringLiteral("+13055550122"), QStringLiteral("1"), done); });
    EXPECT_FALSE(denied.value());
    EXPECT_EQ(api->checks.size(), 2u);
}

TEST_F(CallRepositoryTest, TheAccessNumberIsFetchedOnlyWhenNoneIsStored)
{
    using Number = std::optional<QString>;
    // `serverAnswer` has two levels. Unset means that no request may go out; set, its inner value
    // is what the service answers. `fromCache` false asks the service even when a number is
    // stored.
    const auto fetch = [&](bool fromCache, std::optional<Number> serverAnswer) {
        const size_t before = api->callerNumbers.size();
        return await<Number>([&](auto done) { repo->getQuorvixCallerNumber(done, fromCache); },
                             [&] {
                                 EXPECT_EQ(api->callerNumbers.size(), before + (serverAnswer ? 1 : 0));
                                 if (serverAnswer && api->callerNumbers.size() > before)
                                     api->callerNumbers.back().answer(*serverAnswer);
                             });
    };
    // The calls build on each other. The empty answer reaches its caller but leaves nothing
    // stored, so the next call asks again; the number it gets then serves the third. The fourth
    // skips the store and replaces the number, which the fifth reads back.
    EXPECT_EQ(fetch(true, Number(QString())).value(), QString());  // an empty answer is not stored
    EXPECT_EQ(fetch(true, Number(QStringLiteral("+13055550000"))).value(), QStringLiteral("+13055550000"));
    EXPECT_EQ(fetch(true, std::nullopt).value(), QStringLiteral("+13055550000"));
    EXPECT_EQ(fetch(false, Number(QStringLiteral("+13055550001"))).value(), QStringLiteral("+13055550001"));
    EXPECT_EQ(fetch(true, std::nullopt).value(), QStringLiteral("+13055550001"));
    access->call = false;
    EXPECT_EQ(fetch(false, std::nullopt).value(), std::nullopt);
    // The stored number is removed so that nothing is left to answer from. Even then, without the
    // call role, the service is not asked and the result is none.
    prefs->values.remove(QStringLiteral("quorvix_caller_number"));
    EXPECT_EQ(fetch(true, std::nullopt).value(), std::nullopt);
}

// --- Recordings

class RecordingCacheTest : public CallRepositoryTest {
protected:
    // getAudioCall; a download that goes out is served with a new file in
    // the test's folder.
    Result<QString> play(const QString& id, bool expectDownload)
    {
        const size_t before = api->audio.size();
        return await<QString>(
            [&](auto done) { repo->getAudioCall(id, DocumentModel{id + QStringLiteral("_x"), QStringLiteral(".mp3")}, done); },
            [&] {
                EXPECT_EQ(api->audio.size(), before + (expectDownload ? 1 : 0));
                if (api->audio.size() > before) {
                    FakeCallApi::AudioRequest& r = api->audio.back();
                    // Playback passes no folder, while saving a recording passes the chosen one.
                    EXPECT_TRUE(r.folder.isEmpty());
                    // The running number gives every download its own path: call-1 is first served
                    // as call-1_x-1.mp3 and after its removal as call-1_x-2.mp3. With equal paths
                    // the test could not tell a new file from the old one.
                    const QString path = files.filePath(QStringLiteral("%1-%2.mp3").arg(r.document.name).arg(++downloads));
                    // The file must really exist, because a recorded path is used again only while
                    // its file is there.
                    QFile f(path);
                    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
                    f.write("ID3");
                    f.close();
                    r.answer(path);
                }
            });
    }
    QTemporaryDir files;
    int downloads = 0;
};

TEST_F(RecordingCacheTest, ARecordingPlayedBeforeIsNotFetchedAgainUnlessItsFileIsGone)
{
    const Result<QString> first = play(QStringLiteral("call-1"), true);
    ASSERT_TRUE(first.isSuccess());
    EXPECT_EQ(play(QStringLiteral("call-1"), false).value(), first.value());

    // The file goes, but the record of its path stays in the cache. The next play has to notice
    // this, download again and replace the record, so that the last play is served from the new
    // path.
    ASSERT_TRUE(QFile::remove(first.value()));
    const Result<QString> again = play(QStringLiteral("call-1"), true);
    ASSERT_TRUE(again.isSuccess());
    EXPECT_NE(again.value(), first.value());
    EXPECT_TRUE(QFile::exists(again.value()));
    EXPECT_EQ(dao->getFileUri(QStringLiteral("call-1")), again.value());
    EXPECT_EQ(play(QStringLiteral("call-1"), false).value(), again.value());
}

TEST_F(RecordingCacheTest, SavingDownloadsEveryTimeIntoTheFolderAndRecordsNothing)
{
    for (int i = 0; i < 2; ++i) {
        const Result<QString> saved = await<QString>(
            [&](auto done) {
                repo->getDownloadVoiceMailAudio(QStringLiteral("vm-1"), {QStringLiteral("Call"), QStringLiteral(".MP3")},
                                                QStringLiteral("/chosen"), done);
            },
            [&] {
                // The list grows by one in each pass, so the second pass expects two requests:
                // saving does not reuse the earlier file, although id and folder are the same.
                ASSERT_EQ(voiceApi->audio.size(), static_cast<size_t>(i + 1));
                EXPECT_EQ(voiceApi->audio.back().folder, QStringLiteral("/chosen"));
                EXPECT_EQ(voiceApi->audio.back().document.extension, QStringLiteral(".MP3"));
                voiceApi->audio.back().answer(QStringLiteral("/chosen/Call.MP3"));
            });
        EXPECT_EQ(saved.value(), QStringLiteral("/chosen/Call.MP3"));
    }
    // Saving leaves no path under this id, so a file in the user's folder is not taken for the
    // playback copy.
    EXPECT_EQ(dao->getFileUri(QStringLiteral("vm-1")), std::nullopt);
}

// --- Outgoing calls

TEST_F(CallRepositoryTest, AnOutgoingCallIsPublishedOnlyWithTheCallRole)
{
    QStringList heard;
    Subscription sub = repo->initCallStream().listen([&](const QString& n) { heard << n; });
    // The number is passed on as written, with its spaces and brackets. Listeners are called
    // during the publishing itself, which is why `heard` is checked without a wait.
    repo->notifyInitCall(QStringLiteral("+1 (212) 555-0142"));
    access->call = false;
    repo->notifyInitCall(QStringLiteral("2125550143"));
    EXPECT_EQ(heard, QStringList{"+1 (212) 555-0142"});

    QStringList late;
    // The late listener gets the first number and not the one ending in 0143. Without the role a
    // number is not just kept from listeners, it is not remembered for later ones either.
    Subscription lateSub = repo->initCallStream().listen([&](const QString& n) { late << n; });
    EXPECT_EQ(late, QStringList{"+1 (212) 555-0142"});  // the latest number at once
}

} // namespace
