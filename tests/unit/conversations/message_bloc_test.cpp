/*
 * Drives one MessageBloC through its public calls and checks what it publishes on its streams and
 * what it asks of the fakes around it. List loads wait in `repo->requests` until a test answers
 * them, so a test chooses the order in which answers land and can look at the state while a load
 * is still open. The fixture gathers loading flags and error texts into lists that grow through a
 * test, so the flags are cleared before the stretch being measured. Tables of cases cover the
 * loads, the filters and the calling modes; the other tests follow one sequence each, such as a
 * late answer, a real-time event or a closed page.
 */
#include "conversation_fakes.h"

#include "data/global_status/global_status.h"
#include "res/strings/custom_localizations_delegate.h"
#include "support/fakes/call_list_fakes.h"
#include "support/fakes/call_start_fakes.h"
#include "support/fakes/fake_mercure_rt_manager.h"
#include "support/fakes/sample_quality_monitor.h"
#include "support/manual_timer.h"
#include "ui/message/message_bloc.h"

#include <vector>
#include <QJsonDocument>

#include "domain/exceptions/server_exception.h"
#include "ui/base/list_view/list_load_failure_state.h"
#include "res/strings/custom_localizations_delegate.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Threads = MessageRepository::Threads;

// Read at the moment of the call, so the expected text follows whichever strings are loaded then
// instead of repeating an English literal.
QString internalError()
{
    return CustomLocalizationsDelegate::stringsBase->internalServerError();
}

// The conversations page's controller over a repository whose list answers
// wait, the real-time manager, the call side of call_start_fakes.h, the
// status bus and a clock that moves when the test says so.
class MessageBloCTest : public ::testing::Test {
protected:
    // Declared ahead of the fakes that take it: members are built in this order and destroyed in
    // reverse, so the journal exists when they are built and goes after them.
    CallStartJournal journal;
    std::shared_ptr<HeldMessageRepository> repo = std::make_shared<HeldMessageRepository>();
    std::shared_ptr<FakeAccessManager> roles = std::make_shared<FakeAccessManager>();
    std::shared_ptr<FakeMercureRTManager> mercure = std::make_shared<FakeMercureRTManager>();
    std::shared_ptr<JournalConfigsRepository> configs = std::make_shared<JournalConfigsRepository>(journal);
    std::shared_ptr<JournalCallRepository> calls = std::make_shared<JournalCallRepository>(journal);
    std::shared_ptr<JournalDisaCallManager> disa = std::make_shared<JournalDisaCallManager>(journal);
    std::shared_ptr<JournalPermissions> permissions = std::make_shared<JournalPermissions>(journal);
    std::shared_ptr<GlobalStatus> status = std::make_shared<GlobalStatus>();
    std::shared_ptr<SilentLogger> logger = std::make_shared<SilentLogger>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    QStringList clipboard;
    // Built after its collaborators, because this initializer reads them. The timer factory puts
    // its timers on the shared clock, so a test moves time with `clock->advance` and does not
    // wait. Copied text is appended to a list, which shows how often something was copied as well
    // as what.
    std::shared_ptr<MessageBloC> bloc = std::make_shared<MessageBloC>(
        repo, logger, mercure, roles, calls, disa, configs, status, permissions,
        [this] { return std::make_unique<ManualOneShotTimer>(clock); },
        [this](const QString& text) { clipboard << text; });

    // What the page would see.
    std::vector<bool> fullScreen, paging;
    QStringList errors;
    // Kept as a member so the listeners stay for the whole test, and declared after the lists
    // their callbacks write to, so it is destroyed before them.
    std::vector<Subscription> subscriptions;

    // Listens before a test makes its first call, so the recorded flags start with the first load
    // and hold the whole sequence, not just the latest value.
    MessageBloCTest()
    {
        subscriptions.push_back(bloc->fullScreenLoadingStream().listen([this](bool on) { fullScreen.push_back(on); }));
        subscriptions.push_back(bloc->isLoadingStream().listen([this](bool on) { paging.push_back(on); }));
        // The stream can also carry an empty value. That is skipped, so an empty `errors` means
        // that no text was published.
        subscriptions.push_back(bloc->errorMessageStream().listen([this](const std::optional<QString>& text) {
            if (text) errors << *text;
        }));
    }
    // The body of a destructor runs before the members are destroyed, so the controller is closed
    // while its fakes and the lists it writes to still exist. Some tests close it themselves
    // first, so `dispose` has to bear a second call.
    ~MessageBloCTest() override { bloc->dispose(); }

    // Reads the list last published on the stream, which is what a page would draw, while `row`
    // below searches the rows the controller holds. A thread without an id comes out as "?", so it
    // spoils a comparison instead of dropping out of it.
    QStringList shown() const
    {
        QStringList out;
        for (const MessageThreadItem& item : bloc->messageConversationEntriesStream().value())
            out << item.thread.id.value_or(QStringLiteral("?"));
        return out;
    }
    // Throws for an id that is not held, so a test with a wrong expectation about the rows stops
    // there instead of going on with some other row.
    const MessageThreadItem& row(const QString& id) const
    {
        for (const MessageThreadItem& item : bloc->heldItems())
            if (item.thread.id == id) return item;
        throw std::runtime_error("no such row");
    }
    // A first page answered with `ids`; the flags seen so far forgotten.
    void showFirstPage(const QStringList& ids)
    {
        bloc->getMessageConversationEntries();
        // Answering takes the request off the queue. After this helper the queue is empty, so a
        // later size of 1 means that exactly one new load was asked for.
        repo->answerOldest(Result<Threads>::success(conversations(ids)));
        // The errors are not cleared: a successful first page should leave none, and one that did
        // would show up in the comparisons that follow.
        fullScreen.clear();
        paging.clear();
    }
};

// ---- each load crossed with each answer -------------------------------------

enum class Load { first, next, refresh };
// An empty answer is a success without rows. It is kept apart from an error because the rows shown
// differ: on a first load over "a" and "b", an empty answer clears them and an error leaves them.
enum class Answer { rows, empty, error };

// The load and the answer are the input, the rest is expected. Every case starts with "a" and "b"
// shown, so those two in `shown` mean that the list did not change. The two flag lists are full
// sequences: an empty one means the flag was not published at all.
struct LoadCase {
    // Becomes part of the test's name, so it has to be unique within the table and made of
    // letters, digits and underscores.
    const char* name;
    Load load;
    Answer answer;
    bool isPaginate;
    bool refresh;
    QStringList shown;
    bool errorShown;
    std::vector<bool> fullScreen;
    std::vector<bool> paging;
};

class LoadAnswerTest : public MessageBloCTest, public ::testing::WithParamInterface<LoadCase> {};

// The query is checked while the load still waits, and the published state after the answer, so a
// failure tells whether the wrong thing was asked for or the right answer was handled wrongly.
TEST_P(LoadAnswerTest, PublishesWhatTheLoadAndTheAnswerCallFor)
{
    const LoadCase& c = GetParam();
    showFirstPage({"a", "b"});
    switch (c.load) {
    case Load::first: bloc->getMessageConversationEntries(); break;
    case Load::next: bloc->getMessageConversationEntries(true); break;
    case Load::refresh: bloc->refreshMessageConversationEntries(); break;
    }
    // Stops here if no load is waiting or there is more than one, since the next lines read
    // `front()`, which needs a request in the queue.
    ASSERT_EQ(repo->requests.size(), 1u);
    EXPECT_EQ(repo->requests.front().query.isPaginate, c.isPaginate);
    EXPECT_EQ(repo->requests.front().query.refresh, c.refresh);
    switch (c.answer) {
    case Answer::rows:
        // A further page answers the list grown; a first page a new list.
        repo->answerOldest(Result<Threads>::success(conversations(c.load == Load::next ? QStringList{"a", "b", "c"}
                                                                                        : QStringList{"c", "d"})));
        break;
    case Answer::empty: repo->answerOldest(Result<Threads>::success({})); break;
    case Answer::error: repo->answerOldest(Result<Threads>::error(AppError(QStringLiteral("service down")))); break;
    }
    EXPECT_EQ(shown(), c.shown);
    EXPECT_EQ(errors, c.errorShown ? QStringList{"service down"} : QStringList());
    EXPECT_EQ(fullScreen, c.fullScreen);
    EXPECT_EQ(paging, c.paging);
}

// Compared as an exact sequence, so a flag left on after an error fails, and so does one switched
// off twice.
const std::vector<bool> kOnOff{true, false};

// A first load shows the full-screen flag, a further page the paging flag and a refresh neither.
// The row "next_empty" ends with nothing shown because a further page answers with the whole list
// so far, not with an addition: over "a" and "b", the answer "a", "b", "c" gives three rows and an
// empty answer gives none.
INSTANTIATE_TEST_SUITE_P(
    Loads, LoadAnswerTest,
    ::testing::Values(
        LoadCase{"first_rows", Load::first, Answer::rows, false, false, {"c", "d"}, false, kOnOff, {}},
        LoadCase{"first_empty", Load::first, Answer::empty, false, false, {}, false, kOnOff, {}},
        LoadCase{"first_error", Load::first, Answer::error, false, false, {"a", "b"}, true, kOnOff, {}},
        LoadCase{"next_rows", Load::next, Answer::rows, true, false, {"a", "b", "c"}, false, {}, kOnOff},
        LoadCase{"next_empty", Load::next, Answer::empty, true, false, {}, false, {}, kOnOff},
        LoadCase{"next_error", Load::next, Answer::error, true, false, {"a", "b"}, true, {}, kOnOff},
        LoadCase{"refresh_rows", Load::refresh, Answer::rows, false, true, {"c", "d"}, false, {}, {}},
        // A refresh that finds nothing leaves the rows shown.
        LoadCase{"refresh_empty", Load::refresh, Answer::empty, false, true, {"a", "b"}, false, {}, {}},
        LoadCase{"refresh_error", Load::refresh, Answer::error, false, true, {"a", "b"}, true, {}, {}}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// ---- filters ----------------------------------------------------------------

struct FilterCase {
    const char* name;
    // A function rather than a filter value, because all, unread and pinned have a method of their
    // own while the channels share one that takes the filter.
    std::function<void(MessageBloC&)> choose;
    MessageFilterType filter;
    bool unread;
    // What the query carries as its filter. Just the channels are sent this way: unread travels as
    // the flag above, and for all and pinned the query holds neither, so the service is not told
    // about them.
    std::optional<MessageFilterType> channel;
    // What the repository answers, as against `shown`, what is left of it. They differ under the
    // pinned filter, where the controller picks the rows itself: "p1", "a", "p2" are answered and
    // "p1", "p2" shown.
    QStringList answered;
    QStringList shown;
};

class FilterTest : public MessageBloCTest, public ::testing::WithParamInterface<FilterCase> {};

// Chooses a filter over a list that already has rows, answers the reload, then asks for a further
// page to see that the choice was kept.
TEST_P(FilterTest, ReloadsWithTheFilterAndKeepsItForTheNextPage)
{
    const FilterCase& c = GetParam();
    showFirstPage({"x", "y"});
    c.choose(*bloc);
    EXPECT_EQ(bloc->currentFilter(), c.filter);
    ASSERT_EQ(repo->requests.size(), 1u);
    const ConversationQuery query = repo->requests.front().query;
    // Choosing a filter asks with `refresh` set, as a quiet refresh does, yet it shows the
    // full-screen loading. The flag in the query therefore does not tell whether loading is shown.
    EXPECT_TRUE(query.refresh);
    EXPECT_EQ(query.unread, c.unread);
    EXPECT_EQ(query.messageFilterType, c.channel);
    // Checked before the answer: the flag is on while the request waits, and the comparison after
    // the answer then finds it off.
    EXPECT_EQ(fullScreen, std::vector<bool>{true});
    repo->answerOldest(Result<Threads>::success(conversations(c.answered)));
    EXPECT_EQ(shown(), c.shown);
    EXPECT_EQ(fullScreen, kOnOff);

    // The filter is not passed here, so the query can carry it only if the controller held on to
    // it. Without that, the further page would be asked for from the unfiltered list.
    bloc->getMessageConversationEntries(true);
    ASSERT_EQ(repo->requests.size(), 1u);
    EXPECT_EQ(repo->requests.front().query.unread, c.unread);
    EXPECT_EQ(repo->requests.front().query.messageFilterType, c.channel);
}

// Empty answers part the filters: all and pinned keep the earlier "x" and "y", while unread and a
// channel show the empty list. A pinned answer that has rows but no pinned one is a different case
// and does clear the list. Ids that begin with "p" are the pinned conversations in these tables.
INSTANTIATE_TEST_SUITE_P(
    Filters, FilterTest,
    ::testing::Values(
        FilterCase{"all", [](MessageBloC& b) { b.selectAllAction(); }, MessageFilterType::all, false, std::nullopt,
                   {"p1", "a"}, {"p1", "a"}},
        FilterCase{"all_empty_keeps_the_rows", [](MessageBloC& b) { b.selectAllAction(); }, MessageFilterType::all,
                   false, std::nullopt, {}, {"x", "y"}},
        FilterCase{"unread", [](MessageBloC& b) { b.selectUnreadOnlyAction(); }, MessageFilterType::unread, true,
                   std::nullopt, {"a"}, {"a"}},
        FilterCase{"unread_empty", [](MessageBloC& b) { b.selectUnreadOnlyAction(); }, MessageFilterType::unread,
                   true, std::nullopt, {}, {}},
        FilterCase{"pinned", [](MessageBloC& b) { b.pinedMessageConversationEntries(); }, MessageFilterType::pinned,
                   false, std::nullopt, {"p1", "a", "p2"}, {"p1", "p2"}},
        FilterCase{"pinned_none_pinned", [](MessageBloC& b) { b.pinedMessageConversationEntries(); },
                   MessageFilterType::pinned, false, std::nullopt, {"a", "b"}, {}},
        FilterCase{"pinned_empty_keeps_the_rows", [](MessageBloC& b) { b.pinedMessageConversationEntries(); },
                   MessageFilterType::pinned, false, std::nullopt, {}, {"x", "y"}},
        FilterCase{"whatsapp",
                   [](MessageBloC& b) { b.messageConversationEntriesByChannel(MessageFilterType::whatsapp); },
                   MessageFilterType::whatsapp, false, MessageFilterType::whatsapp, {"w"}, {"w"}},
        FilterCase{"google_review",
                   [](MessageBloC& b) { b.messageConversationEntriesByChannel(MessageFilterType::google_review); },
                   MessageFilterType::google_review, false, MessageFilterType::google_review, {}, {}}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

// `index` is the row's position in the answered list, not in the filtered one. From "a", "p1",
// "b", "p2" the two pinned rows keep 1 and 3; counted after filtering they would be 0 and 1 and
// point at other conversations.
TEST_F(MessageBloCTest, PinnedRowsKeepTheirPlaceInTheWholeList)
{
    showFirstPage({"x"});
    bloc->pinedMessageConversationEntries();
    repo->answerOldest(Result<Threads>::success(conversations({"a", "p1", "b", "p2"})));
    const QList<MessageThreadItem> rows = bloc->messageConversationEntriesStream().value();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].index, 1);
    EXPECT_EQ(rows[1].index, 3);
    EXPECT_FALSE(rows[0].isSelected);
}

// Two unread selections are open at once and the newer is answered first. Its empty list counts as
// published and reports true; the older one reports false and its row is dropped. Both callbacks
// run, so a caller waiting on a superseded selection still hears back.
TEST_F(MessageBloCTest, TheUnreadFilterAnswersWhetherAListWasPublished)
{
    showFirstPage({"x"});
    std::vector<bool> answers;
    bloc->selectUnreadOnlyAction([&](bool published) { answers.push_back(published); });
    bloc->selectUnreadOnlyAction([&](bool published) { answers.push_back(published); });
    // The newer request goes first because answering removes it from the queue: taking out 1
    // leaves the older one at 0.
    repo->answer(1, Result<Threads>::success({}));
    repo->answer(0, Result<Threads>::success(conversations({"late"})));
    EXPECT_EQ(answers, (std::vector<bool>{true, false})) << "the superseded one published nothing";
    EXPECT_TRUE(shown().isEmpty());
}

// ---- paging order -----------------------------------------------------------

TEST_F(MessageBloCTest, OnePageAtATimeAndASupersededAnswerIsDropped)
{
    showFirstPage({"a", "b"});
    bloc->getMessageConversationEntries(true);
    bloc->getMessageConversationEntries(true);
    ASSERT_EQ(repo->requests.size(), 1u) << "a second further page waits for the first";

    // A search typed meanwhile: the page's answer no longer counts.
    bloc->searchTyped(QStringLiteral("ann"));
    // The search starts its own load without waiting for the page, and the page's request stays in
    // the queue. That leaves a late answer to deliver below.
    ASSERT_EQ(repo->requests.size(), 2u);
    EXPECT_EQ(repo->requests.back().term, QStringLiteral("ann"));
    repo->answer(1, Result<Threads>::success(conversations({"ann"})));
    repo->answer(0, Result<Threads>::success(conversations({"a", "b", "c"})));
    EXPECT_EQ(shown(), QStringList{"ann"});
    // The page whose answer was dropped still has to switch its flag off, or its loading bar would
    // stay. One off is expected, although both a search and a late answer followed.
    EXPECT_EQ(paging, kOnOff);

    // A filter chosen while a first page loads: only the filter's answer shows.
    bloc->getMessageConversationEntries();
    // The first page waits at 0 and the filter's load at 1, so the next two lines again deliver
    // the newer answer before the older.
    bloc->messageConversationEntriesByChannel(MessageFilterType::sms);
    repo->answer(1, Result<Threads>::success(conversations({"s"})));
    repo->answer(0, Result<Threads>::success(conversations({"old"})));
    EXPECT_EQ(shown(), QStringList{"s"});
    EXPECT_EQ(fullScreen.back(), false);
}

// The end of the list is told by its length: a further page answers with the list grown, so two
// rows answered over two rows held means that nothing is left to fetch.
TEST_F(MessageBloCTest, AFurtherPageThatAddsNothingEndsThePagingUntilTheNextFirstPage)
{
    showFirstPage({"a", "b"});
    EXPECT_TRUE(bloc->hasMorePages());
    bloc->getMessageConversationEntries(true);
    repo->answerOldest(Result<Threads>::success(conversations({"a", "b"})));
    EXPECT_FALSE(bloc->hasMorePages());
    // Both ways to a further page are tried, the direct call and the scroll to the end, because
    // either could ask the service again and again once the list is complete.
    bloc->getMessageConversationEntries(true);
    bloc->scrolled(true);
    EXPECT_TRUE(repo->requests.empty()) << "a view the rows do not fill asks no more";

    // A refresh counts as a first page and opens the paging again, even though it brings back the
    // same two rows.
    bloc->refreshMessageConversationEntries();
    repo->answerOldest(Result<Threads>::success(conversations({"a", "b"})));
    EXPECT_TRUE(bloc->hasMorePages());
    bloc->getMessageConversationEntries(true);
    EXPECT_EQ(repo->requests.size(), 1u);
}

// ---- search -----------------------------------------------------------------

TEST(MessageSearchTerms, OnlyALeadingPlusOneOrALonePlusIsDropped)
{
    // The cut is made at the very start and nothing else is touched. "+13055550142" loses "+1",
    // "+52" loses just the plus because no 1 follows it, and "Ana +1" stays because its plus is
    // not leading. Spaces are kept, so "+1 (305) 555" becomes " (305) 555" with its space in
    // front.
    const struct {
        const char* typed;
        const char* terms;
    } table[] = {
        {"+13055550142", "3055550142"}, {"+1", ""},        {"+", ""},         {"+44 20 7946", "44 20 7946"},
        {"+52", "52"},                  {"3055", "3055"},  {"Ana +1", "Ana +1"}, {"", ""},
        {"+1 (305) 555", " (305) 555"},
    };
    for (const auto& row : table)
        EXPECT_EQ(MessageBloC::messageSearchTerms(QString::fromUtf8(row.typed)), QString::fromUtf8(row.terms))
            << row.typed;
}

// The search term comes from the repository, so it is there for a controller that has just been
// built. The typed text is stored already cut: "+44 7946" is held and sent as "44 7946".
TEST_F(MessageBloCTest, StartsWithTheRepositorysSearchAndSearchesWhatWasTyped)
{
    repo->lastTerm = QStringLiteral("ana");
    repo->unreadCount = 4;
    bloc->init();
    EXPECT_EQ(bloc->searchTerm(), QStringLiteral("ana"));
    ASSERT_EQ(repo->requests.size(), 1u);
    EXPECT_EQ(repo->requests.front().term, QStringLiteral("ana"));
    EXPECT_FALSE(repo->requests.front().query.refresh);
    // The list's request is still unanswered here, so at the start the count does not wait for the
    // list. A real-time event, tested further down, reads it after the reload.
    EXPECT_EQ(status->unreadMessageStream().value(), 4);

    bloc->searchTyped(QStringLiteral("+44 7946"));
    EXPECT_EQ(bloc->searchTerm(), QStringLiteral("44 7946"));
    EXPECT_EQ(repo->requests.back().term, QStringLiteral("44 7946"));
    // `setSearchTerm` stores the term without loading, unlike `searchTyped`, so the load is asked
    // for separately.
    bloc->setSearchTerm(QString());
    bloc->getMessageConversationEntries();
    EXPECT_EQ(repo->requests.back().term, QString());
}

// ---- row actions ------------------------------------------------------------

TEST_F(MessageBloCTest, MarkingUnreadTwiceAsksTheServiceOnce)
{
    showFirstPage({"a", "b"});
    // Holds the service's answers back until `runHeldActions`, which makes room for a second call
    // while the first is still open.
    repo->holdActions = true;
    // A copy taken before the mark, so its own `markedUnread` stays false. Passing it again later
    // shows that the controller goes by the row it holds and not by the one handed in.
    const MessageThreadItem item = row(QStringLiteral("a"));
    bloc->markAsLocalUnread(item);
    bloc->markAsLocalUnread(item);  // before the first answer
    repo->runHeldActions();
    bloc->markAsLocalUnread(item);  // the same, now stale, row once marked
    bloc->markAsLocalUnread(row(QStringLiteral("a")));
    repo->runHeldActions();
    EXPECT_EQ(repo->markedUnread, QStringList{"a"});
    EXPECT_TRUE(row(QStringLiteral("a")).thread.markedUnread);
    EXPECT_TRUE(bloc->messageConversationEntriesStream().value().first().thread.markedUnread);
}

TEST_F(MessageBloCTest, AMarkTheServiceRefusedIsShownAndCanBeTriedAgain)
{
    showFirstPage({"a"});
    repo->unreadAnswer = Result<bool>::error(AppError(QStringLiteral("refused")));
    bloc->markAsLocalUnread(row(QStringLiteral("a")));
    EXPECT_EQ(errors, QStringList{"refused"});
    EXPECT_FALSE(row(QStringLiteral("a")).thread.markedUnread);
    repo->unreadAnswer = Result<bool>::success(true);
    // A refused mark must not leave the row counted as asked for. If it did, this second try would
    // be swallowed as a repeat and the conversation could not be marked any more.
    bloc->markAsLocalUnread(row(QStringLiteral("a")));
    EXPECT_EQ(repo->markedUnread, (QStringList{"a", "a"}));
    EXPECT_TRUE(row(QStringLiteral("a")).thread.markedUnread);
}

TEST_F(MessageBloCTest, OpeningARowClearsItsUnreadStateWithoutTheService)
{
    showFirstPage({});
    bloc->getMessageConversationEntries();
    // The two rows are unread in different ways: "a" through a count of 3 from the service, "b"
    // through the mark set below. Opening has to clear both kinds.
    Threads threads{conversation(QStringLiteral("a"), false, 3), conversation(QStringLiteral("b"))};
    repo->answerOldest(Result<Threads>::success(threads));
    bloc->markAsLocalUnread(row(QStringLiteral("b")));
    // Taken after the mark, because marking a row reads the count itself; what is compared later
    // is then just what opening and reading do.
    const int published = static_cast<int>(repo->countReads);

    // The result is the row as it stands after clearing, or nothing when there was nothing to
    // clear, as the second opening of "b" shows.
    const auto a = bloc->threadOpened(row(QStringLiteral("a")));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->thread.totalUnread, 0);
    const auto b = bloc->threadOpened(row(QStringLiteral("b")));
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->thread.markedUnread);
    EXPECT_FALSE(bloc->threadOpened(row(QStringLiteral("b")))) << "nothing left to clear";
    EXPECT_FALSE(bloc->markAsLocalRead(row(QStringLiteral("b"))));
    EXPECT_EQ(repo->countReads, published) << "the page asks the count itself after a tap";
    EXPECT_EQ(repo->markedUnread, QStringList{"b"});
}

// The open conversation fetches its messages, which reads them, on the same
// event that reloads the list: whichever answers first, the open one shows
// no unread messages; another keeps its count, and a closed one shows the
// service's count again.
TEST_F(MessageBloCTest, TheOpenConversationShowsNoUnreadMessagesWhateverAnswersFirst)
{
    showFirstPage({"a", "b"});
    bloc->conversationShown(QStringLiteral("a"));
    // Reloads the list with counts as the service would report them. For "a" that is 2 although it
    // is open, as when the list is answered before the messages are read.
    const auto refreshWith = [&](int unreadA, int unreadB) {
        bloc->refreshMessageConversationEntries();
        repo->answerOldest(Result<Threads>::success(
            Threads{conversation(QStringLiteral("a"), false, unreadA), conversation(QStringLiteral("b"), false, unreadB)}));
    };
    refreshWith(2, 1);
    EXPECT_EQ(row(QStringLiteral("a")).thread.totalUnread, 0);
    EXPECT_EQ(row(QStringLiteral("b")).thread.totalUnread, 1);

    // With no conversation open, the same answer of 2 and 1 now shows 2 for "a". The zero belonged
    // to the open state and was not stored for the conversation.
    bloc->conversationShown(std::nullopt);
    refreshWith(2, 1);
    EXPECT_EQ(row(QStringLiteral("a")).thread.totalUnread, 2);
}

TEST_F(MessageBloCTest, PinningPublishesTheRepositorysWholeList)
{
    showFirstPage({"x"});
    bloc->pinedMessageConversationEntries();
    repo->answerOldest(Result<Threads>::success(conversations({"p1", "a"})));
    ASSERT_EQ(shown(), QStringList{"p1"});

    // What the repository holds once the pin is done. It includes "b", which is not pinned, so the
    // check can tell the whole list from one still cut down to pinned rows.
    repo->held = conversations({"p1", "pa", "b"});
    bloc->pinUnpinAction(bloc->messageConversationEntriesStream().value().first());
    EXPECT_EQ(repo->pinned, QStringList{"p1"});
    EXPECT_EQ(shown(), (QStringList{"p1", "pa", "b"})) << "all conversations, even under the pinned filter";

    repo->pinAnswer = Result<bool>::error(AppError(QStringLiteral("not pinned")));
    bloc->pinUnpinAction(row(QStringLiteral("b")));
    EXPECT_EQ(errors, QStringList{"not pinned"});

    // A row without an id cannot be named to the service, so all three actions have to do nothing.
    // The two entries in `pinned` are "p1" and the refused "b", which was recorded although it
    // failed.
    MessageThreadItem noId;
    bloc->pinUnpinAction(noId);
    bloc->markAsLocalUnread(noId);
    bloc->deleteThread(noId.thread);
    EXPECT_EQ(repo->pinned.size(), 2);
    EXPECT_TRUE(repo->markedUnread.isEmpty());
    EXPECT_TRUE(repo->deleted.isEmpty());
}

TEST_F(MessageBloCTest, DeletingTheLastConversationLeavesTheEmptyList)
{
    showFirstPage({"only"});
    bloc->deleteThread(row(QStringLiteral("only")).thread);
    EXPECT_EQ(repo->deleted, QList<QStringList>{{"only"}});
    ASSERT_EQ(repo->requests.size(), 1u);
    EXPECT_TRUE(repo->requests.front().query.refresh);
    // The empty answer is shown here, while a plain refresh over existing rows keeps them. If the
    // reload after a delete kept them too, the deleted conversation would stay on screen.
    repo->answerOldest(Result<Threads>::success({}));
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_TRUE(bloc->heldItems().isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MessageBloCTest, ADeleteThatDidNotHappenIsShownAndTheListReloads)
{
    showFirstPage({"a"});
    // An answer of false means that the request went through but nothing was deleted. It brings no
    // text of its own, so the internal error is shown, and the list reloads. The error further
    // down is shown in its own words and starts no reload.
    repo->deleteAnswer = Result<bool>::success(false);
    bloc->deleteThread(row(QStringLiteral("a")).thread);
    EXPECT_EQ(errors, QStringList{internalError()});
    ASSERT_EQ(repo->requests.size(), 1u);
    repo->answerOldest(Result<Threads>::success(conversations({"a"})));
    EXPECT_EQ(shown(), QStringList{"a"});

    repo->deleteAnswer = Result<bool>::error(AppError(QStringLiteral("forbidden")));
    bloc->deleteThread(row(QStringLiteral("a")).thread);
    EXPECT_EQ(errors.last(), QStringLiteral("forbidden"));
    EXPECT_TRUE(repo->requests.empty());
}

// ---- the unread count and real-time events -----------------------------------

TEST_F(MessageBloCTest, TheUnreadCountReachesTheStatusBus)
{
    repo->unreadCount = 7;
    bloc->init();
    EXPECT_EQ(status->unreadMessageStream().value(), 7);
    // The list has to arrive first, as there is no row to mark before it.
    repo->answerOldest(Result<Threads>::success(conversations({"a"})));

    repo->unreadCount = 8;
    bloc->markAsLocalUnread(row(QStringLiteral("a")));
    EXPECT_EQ(status->unreadMessageStream().value(), 8);

    // A count below zero is published as 0, so the status bus does not pass on a negative number.
    repo->unreadCount = -3;
    bloc->refreshUnreadCount();
    EXPECT_EQ(status->unreadMessageStream().value(), 0);
}

TEST_F(MessageBloCTest, ARealTimeEventReloadsUnderTheSearchAndFilterThenTheCount)
{
    bloc->setSearchTerm(QStringLiteral("ann"));
    bloc->messageConversationEntriesByChannel(MessageFilterType::instagram);
    repo->answerOldest(Result<Threads>::success(conversations({"i1"})));
    bloc->initRTSubscriptions();
    fullScreen.clear();
    repo->unreadCount = 2;
    // The reads made so far are the baseline: the count has to stay there while the reload is open
    // and go up by exactly one after its answer.
    const int reads = repo->countReads;

    mercure->deliver(RealTimeEvent{QStringLiteral("e1"), QStringLiteral("message"), QStringLiteral("{}"), 0});
    ASSERT_EQ(repo->requests.size(), 1u);
    EXPECT_EQ(repo->requests.front().term, QStringLiteral("ann"));
    EXPECT_TRUE(repo->requests.front().query.refresh);
    EXPECT_EQ(repo->requests.front().query.messageFilterType, MessageFilterType::instagram);
    EXPECT_EQ(repo->countReads, reads) << "the count after the reload";
    repo->answerOldest(Result<Threads>::success(conversations({"i2", "i1"})));
    EXPECT_EQ(shown(), (QStringList{"i2", "i1"}));
    EXPECT_EQ(repo->countReads, reads + 1);
    EXPECT_EQ(status->unreadMessageStream().value(), 2);
    EXPECT_TRUE(fullScreen.empty()) << "no loading shown";

    // A failed reload is only logged; an empty one is shown.
    mercure->deliver(RealTimeEvent{});
    repo->answerOldest(Result<Threads>::error(AppError(QStringLiteral("hub reload failed"))));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(shown(), (QStringList{"i2", "i1"}));
    mercure->deliver(RealTimeEvent{});
    // Unlike a refresh asked for by the page, a reload after an event shows an empty answer, so
    // the two rows are cleared.
    repo->answerOldest(Result<Threads>::success({}));
    EXPECT_TRUE(shown().isEmpty());

    bloc->dispose();
    EXPECT_TRUE(mercure->messageList.empty()) << "unsubscribed with the page";
}

// Conversations that could not load say why instead of "No messages", and
// load again under the same search and filter once the service answers.
TEST_F(MessageBloCTest, ConversationsThatCouldNotLoadLoadAgainOnceTheServiceAnswers)
{
    auto monitor = std::make_shared<SampleQualityMonitor>();
    bloc->reloadWhenServiceAnswers(monitor);
    bloc->setSearchTerm(QStringLiteral("ann"));
    bloc->messageConversationEntriesByChannel(MessageFilterType::whatsapp);
    repo->answerOldest(Result<Threads>::error(AppError(QStringLiteral("service down"))));
    EXPECT_TRUE(errors.isEmpty());
    // The failure goes to its own stream and not to `errors`, so the place of the rows can say why
    // it is empty. It stays there until a load succeeds.
    ASSERT_TRUE(bloc->loadFailureStream().value());
    EXPECT_EQ(bloc->loadFailureStream().value()->text(), QStringLiteral("service down"));
    fullScreen.clear();

    // The reload that follows shows the full-screen loading, unlike the quiet ones after an event
    // or a sent message.
    monitor->serviceAnswers();
    ASSERT_EQ(repo->requests.size(), 1u);
    EXPECT_EQ(repo->requests.front().term, QStringLiteral("ann"));
    EXPECT_TRUE(repo->requests.front().query.refresh);
    EXPECT_EQ(repo->requests.front().query.messageFilterType, MessageFilterType::whatsapp);
    repo->answerOldest(Result<Threads>::success(conversations({"w1", "w2"})));
    EXPECT_EQ(shown(), (QStringList{"w1", "w2"}));
    EXPECT_FALSE(bloc->loadFailureStream().value());
    EXPECT_EQ(fullScreen, (std::vector<bool>{true, false}));
}

// A list the service refused (a 4xx answer) is not asked again at each
// answered sample, and its place does not promise that it loads by itself.
TEST_F(MessageBloCTest, AListTheServiceRefusedIsNotAskedAgainByItself)
{
    auto monitor = std::make_shared<SampleQualityMonitor>();
    bloc->reloadWhenServiceAnswers(monitor);
    bloc->messageConversationEntriesByChannel(MessageFilterType::whatsapp);
    const AppError refused = AppError::of(
        ServerException::validationError(403, QJsonObject{{QStringLiteral("detail"), QStringLiteral("Not allowed")}}));
    repo->answerOldest(Result<Threads>::error(refused));
    ASSERT_TRUE(bloc->loadFailureStream().value());
    // Two samples, because one that passes without a request would not show that the next one does
    // too.
    monitor->serviceAnswers();
    monitor->serviceAnswers();
    EXPECT_TRUE(repo->requests.empty()) << "asked again though the service refused it";

    ListLoadFailureState state;
    state.setFailure(bloc->loadFailureStream().value());
    EXPECT_FALSE(state.infoText().contains(CustomLocalizationsDelegate::stringsBase->listLoadsWhenServiceAnswers()))
        << state.infoText().toStdString();
    // The counterpart to the check above: an ordinary failure does bring the sentence, which shows
    // that its absence for the refusal means something.
    state.setFailure(AppError(QStringLiteral("service down")));
    EXPECT_TRUE(state.infoText().contains(CustomLocalizationsDelegate::stringsBase->listLoadsWhenServiceAnswers()));
}

// The user's own message becomes its conversation's last one: the list is
// loaded again (quietly, under the search and the filter) once the service
// holds it, from whichever screen it was sent. A conversation read changes
// nothing here (the home shell reads the count).
TEST_F(MessageBloCTest, AMessageSentAnywhereReloadsTheListQuietly)
{
    repo->lastTerm = QStringLiteral("ann");
    bloc->init();
    repo->answerOldest(Result<Threads>::success(conversations({"a", "b"})));
    fullScreen.clear();

    // Both kinds of change arrive the same way, so the kind decides: a read one starts no load, a
    // sent one starts exactly one.
    repo->changes.add({ConversationChange::Kind::read, QStringLiteral("b")});
    EXPECT_TRUE(repo->requests.empty());
    repo->changes.add({ConversationChange::Kind::sent, QStringLiteral("b")});
    ASSERT_EQ(repo->requests.size(), 1u);
    EXPECT_TRUE(repo->requests.front().query.refresh);
    EXPECT_EQ(repo->requests.front().term, QStringLiteral("ann"));
    // The new order and text come from the reload. The change names a conversation, but the row
    // takes its last message from the answer.
    MessageRepository::Threads after = conversations({"b", "a"});
    after.first().lastMessageText = QStringLiteral("Sent just now");
    repo->answerOldest(Result<Threads>::success(after));
    EXPECT_EQ(shown(), (QStringList{"b", "a"}));
    EXPECT_EQ(row(QStringLiteral("b")).thread.lastMessageText, QStringLiteral("Sent just now"));
    EXPECT_TRUE(fullScreen.empty()) << "no loading shown";
    // A reload that fails is only logged.
    repo->changes.add({ConversationChange::Kind::sent, QStringLiteral("a")});
    repo->answerOldest(Result<Threads>::error(AppError(QStringLiteral("offline"))));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(shown(), (QStringList{"b", "a"}));

    bloc->dispose();
    repo->changes.add({ConversationChange::Kind::sent, QStringLiteral("a")});
    EXPECT_TRUE(repo->requests.empty()) << "none once the page closed";
}

TEST_F(MessageBloCTest, AnswersAfterThePageClosedAreDropped)
{
    bloc->init();
    bloc->initRTSubscriptions();
    // The list's request from `init` is still waiting here, so the next line answers a controller
    // that is already closed. It must neither take the rows nor react to the event after them.
    bloc->dispose();
    repo->answerOldest(Result<Threads>::success(conversations({"a"})));
    EXPECT_TRUE(bloc->heldItems().isEmpty());
    mercure->deliver(RealTimeEvent{});
    EXPECT_TRUE(repo->requests.empty());
}

// ---- campaign and number copy -------------------------------------------------

TEST_F(MessageBloCTest, TheCampaignStatusShowsWhileNotApproved)
{
    const struct {
        const char* json;
        std::optional<QString> shown;
    } table[] = {
        {R"({"campaign_status": "approved"})", std::nullopt},
        {R"({"campaign_status": "pending_review"})", QStringLiteral("pending_review")},
        {R"({"can_send_messages": false})", std::nullopt},
    };
    // The rows run in order on one controller, so each starts from the status before it. The third
    // therefore also shows that an answer without a status clears the "pending_review" of the
    // second.
    for (const auto& row : table) {
        repo->campaign = Result<QJsonObject>::success(QJsonDocument::fromJson(row.json).object());
        bloc->checkCampaignApprovalStatus();
        EXPECT_EQ(bloc->campaignApprovalStream().value(), row.shown) << row.json;
    }
    // A failed check publishes nothing: the status shown stays.
    repo->campaign = Result<QJsonObject>::success(QJsonDocument::fromJson(R"({"campaign_status": "pending_review"})").object());
    bloc->checkCampaignApprovalStatus();
    ASSERT_EQ(bloc->campaignApprovalStream().value(), QStringLiteral("pending_review"));
    repo->campaign = Result<QJsonObject>::error(AppError(QStringLiteral("offline")));
    bloc->checkCampaignApprovalStatus();
    EXPECT_EQ(bloc->campaignApprovalStream().value(), QStringLiteral("pending_review")) << "an error publishes nothing";
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MessageBloCTest, CopyingANumberAnnouncesItAndAnEmptyNumberIsNotCopied)
{
    std::vector<bool> copied;
    subscriptions.push_back(bloc->copiedStream().listen([&](bool c) { copied.push_back(c); }));
    MessageThreadItem item{conversation(QStringLiteral("a")), 0, false};
    bloc->copyNumber(item);
    // Two forms of having no number follow: no value at all, then a value that is an empty string.
    // Neither may reach the clipboard or announce a copy.
    item.thread.externalPhoneNumber.reset();
    bloc->copyNumber(item);
    item.thread.externalPhoneNumber = QString();
    bloc->copyNumber(item);
    EXPECT_EQ(clipboard, QStringList{"3055550100"});
    EXPECT_EQ(copied, std::vector<bool>{true});
}

// ---- the call action ----------------------------------------------------------

using Mobile = StoredMobile;

// The two switches and the stored mobile number are the input. `steps` is the whole journal in
// order, so an extra, missing or misplaced step fails the case.
struct CallCase {
    const char* name;
    bool voip;
    bool cellular;
    Mobile mobile;
    QStringList steps;
};

class CallActionTest : public MessageBloCTest, public ::testing::WithParamInterface<CallCase> {};

// The fakes, the pages and the callbacks below write to one journal, which makes the order between
// them visible, for example that connecting ends before the caller is told it is done.
TEST_P(CallActionTest, FollowsTheCallingMode)
{
    const CallCase& c = GetParam();
    configs->voip = c.voip;
    configs->cellular = c.cellular;
    calls->sim = storedMobile(c.mobile);
    calls->destination =
        Result<std::optional<Destination>>::success(JournalCallRepository::defaultNumber(QStringLiteral("8005550199")));
    // A record on this stream means that connecting is under way and an empty value that it ended.
    // Both are written down as steps, so their place around the call is checked.
    subscriptions.push_back(bloc->connectionStream().listen([this](const CallStarter::ConnectionRecord& record) {
        journal.add(record ? QStringLiteral("connecting %1 \"%2\" from %3")
                                 .arg(record->value(QStringLiteral("phone")), record->value(QStringLiteral("contact")),
                                      record->value(QStringLiteral("domainCallerId")))
                           : QStringLiteral("connecting ends"));
    }));
    JournalCallStartPages pages(journal);
    bloc->callAction(pages, QStringLiteral("+1 305-555-0142"), [this] { journal.add(QStringLiteral("done")); });
    // A start that went through verification continues on a timer, which runs when this clock
    // moves. Without this line those cases would stop short of the call.
    clock->advance(CallStarter::kAfterVerificationMs);
    // No case expects an error step, so a text published along the way fails the comparison.
    for (const QString& e : errors) journal.add(QStringLiteral("error ") + e);
    EXPECT_EQ(journal.steps, c.steps);
}

// Both switches are read before anything else, in this order, whatever the first one says.
const QStringList kReads{"read voip", "read cellular"};
// The end shared by the cellular cases once permission was asked. The pair of quotes is the
// contact's name, empty because the call is made from a number alone.
const QStringList kCellular{"read default number", "connecting +1 305-555-0142 \"\" from 8005550199",
                            "cellular call +1 305-555-0142", "connecting ends", "done"};

// The stored number decides the middle of a cellular start: a verified one goes straight to the
// permission, an unverified one is offered for verification, and with none the verification opens
// empty. With both switches off the notice is shown and the caller is still told it is done.
INSTANTIATE_TEST_SUITE_P(
    Modes, CallActionTest,
    ::testing::Values(
        // VoIP: no permission asked, and the (empty) contact counted as the number's history does.
        CallCase{"voip", true, false, Mobile::verified, kReads + QStringList{"voip call +1 305-555-0142", "count ", "done"}},
        // Both switches on (left by older settings): cellular, the calling mode every part goes by.
        CallCase{"both_on_is_cellular", true, true, Mobile::none,
                 kReads + QStringList{"read mobile number", "verify (empty) as sheets", "ask permission"} + kCellular},
        CallCase{"cellular_verified", false, true, Mobile::verified,
                 kReads + QStringList{"read mobile number", "ask permission"} + kCellular},
        CallCase{"cellular_unverified", false, true, Mobile::unverified,
                 kReads + QStringList{"read mobile number", "verify 3055550100 as sheets", "ask permission"} + kCellular},
        CallCase{"cellular_no_number", false, true, Mobile::none,
                 kReads + QStringList{"read mobile number", "verify (empty) as sheets", "ask permission"} + kCellular},
        // An unreadable mobile number: no verification, and nothing shown for it.
        CallCase{"cellular_read_error", false, true, Mobile::unreadable,
                 kReads + QStringList{"read mobile number", "ask permission"} + kCellular},
        CallCase{"neither", false, false, Mobile::verified, kReads + QStringList{"no call configuration notice", "done"}}),
    [](const ::testing::TestParamInfo<CallCase>& info) { return std::string(info.param.name); });

TEST_F(MessageBloCTest, ARefusedCellularRequestShowsTheInternalError)
{
    configs->cellular = true;
    calls->sim = storedMobile(StoredMobile::verified);
    calls->destination =
        Result<std::optional<Destination>>::success(JournalCallRepository::defaultNumber(QStringLiteral("8005550199")));
    // The service's own "no_data" is not what the user reads: the internal error is expected in
    // its place.
    disa->answer = Result<std::optional<bool>>::error(AppError(QStringLiteral("no_data")));
    JournalCallStartPages pages(journal);
    bloc->callAction(pages, QString());
    EXPECT_EQ(errors, QStringList{internalError()});
    // A failed call has to end the connecting state as well, or the page would go on showing it.
    EXPECT_EQ(bloc->connectionStream().value(), std::nullopt);
    EXPECT_TRUE(journal.steps.contains(QStringLiteral("cellular call ")));
}

// A new message asked for from outside the page: the controller answers it
// once and clears it; nothing asked, nothing answered.
TEST_F(MessageBloCTest, TheNewMessageQuickActionIsReadOnce)
{
    EXPECT_FALSE(bloc->quickActionActive());
    status->setNewMessageQuickAction(true);
    status->setNewFaxQuickAction(true);
    // Reading the flag also clears it, so the same question on the next line is answered with
    // false and the new message opens once.
    EXPECT_TRUE(bloc->quickActionActive());
    EXPECT_FALSE(bloc->quickActionActive());
    EXPECT_TRUE(status->takeNewFaxQuickAction()) << "the fax flag is the fax page's";
}

}  // namespace
