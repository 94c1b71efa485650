#include "support/fakes/call_list_fakes.h"
#include "support/fakes/call_start_fakes.h"
#include "support/current_strings.h"
#include "support/fakes/sample_quality_monitor.h"
#include "ui/base/list_view/list_load_failure_state.h"
#include "ui/base/list_view/list_rows_model.h"
#include "ui/base/list_view/list_search.h"
#include "ui/base/list_view/paged_list_frame.h"
#include "ui/base/list_view/row_list_view.h"
#include "ui/base/list_view/paging_guard.h"
#include "ui/call_history/call_bloc.h"
#include "ui/call_history/voice_mail_bloc.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using CallList = CallRepository::CallList;

TEST(ListSearchTerms, DropsAPlusAndTheDigitAfterIt)
{
    const struct {
        const char* typed;
        const char* terms;
    } table[] = {
        {"+13055550142", "3055550142"}, {"+1", ""}, {"+", ""}, {"3055", "3055"}, {"Ana +1", "Ana +1"}, {"", ""},
    };
    for (const auto& row : table)
        EXPECT_EQ(listSearchTerms(QString::fromUtf8(row.typed)), QString::fromUtf8(row.terms)) << row.typed;
}

TEST(PagingGuard, AFurtherPageWaitsForTheOneLoading)
{
    PagingGuard guard;
    EXPECT_FALSE(guard.wantsNextPage(false));
    ASSERT_TRUE(guard.wantsNextPage(true));
    const auto page = guard.nextPage();
    ASSERT_TRUE(page);
    EXPECT_FALSE(guard.wantsNextPage(true));
    EXPECT_FALSE(guard.nextPage());
    EXPECT_TRUE(guard.finished(*page));
    EXPECT_TRUE(guard.nextPage());
}

TEST(PagingGuard, AFirstPageSupersedesEveryEarlierRequest)
{
    PagingGuard guard;
    const auto first = guard.restart();
    const auto page = *guard.nextPage();
    EXPECT_TRUE(guard.isCurrent(first));
    EXPECT_TRUE(guard.isCurrent(page));
    const auto search = guard.restart();
    EXPECT_FALSE(guard.isCurrent(first));
    EXPECT_FALSE(guard.isCurrent(page));
    EXPECT_TRUE(guard.isCurrent(search));
    // The superseded page still ends its loading.
    EXPECT_TRUE(guard.pageLoading());
    EXPECT_TRUE(guard.finished(page));
    EXPECT_FALSE(guard.pageLoading());
    EXPECT_FALSE(guard.finished(search));
}

struct Row {
    QString id;
    bool operator==(const Row&) const = default;
};

TEST(ListRowsModel, AGrownListInsertsOnlyTheNewRows)
{
    ListRowsModel<Row> model([](const Row& r) { return r.id; });
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.setRows({{"a"}, {"b"}});
    model.setRows({{"a"}, {"b"}, {"c"}});
    ASSERT_EQ(inserted.size(), 2);
    EXPECT_EQ(inserted.at(1).at(1).toInt(), 2);
    EXPECT_EQ(inserted.at(1).at(2).toInt(), 2);
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(model.data(model.index(2), Qt::DisplayRole).toString(), QStringLiteral("c"));

    // The same rows again change nothing; other rows replace the list.
    model.setRows({{"a"}, {"b"}, {"c"}});
    EXPECT_EQ(reset.size(), 0);
    model.setRows({{"x"}, {"b"}, {"c"}, {"d"}});
    EXPECT_EQ(reset.size(), 1);
    model.setRows({});
    EXPECT_EQ(reset.size(), 2);
    EXPECT_EQ(model.rowCount(), 0);
}

// During a first load the placeholder rows lie under the search bar's
// height: the search bar stays visible and usable above them.
TEST(PagedListFrame, TheSearchBarStaysVisibleOverTheLoadingRows)
{
    struct RedBar : QWidget {
        RedBar() { setFixedHeight(60); }
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::red); }
    };
    BehaviorSubject<bool> fullScreen, paging;
    fullScreen.add(true);
    auto* bar = new RedBar();
    PagedListFrame frame(bar, new RowListView(), new QWidget(), fullScreen, paging, 70);
    frame.resize(300, 500);
    frame.show();
    QCoreApplication::processEvents();
    const QImage shown = frame.grab().toImage();
    EXPECT_EQ(shown.pixelColor(150, 30), QColor(Qt::red));
}

// The recents controller over a repository whose answers wait.
class CallListTest : public ::testing::Test {
protected:
    CallStartJournal journal;
    std::shared_ptr<HeldCallRepository> calls = std::make_shared<HeldCallRepository>();
    std::shared_ptr<FakeAccessManager> roles = std::make_shared<FakeAccessManager>();
    std::shared_ptr<CallBloC> bloc = std::make_shared<CallBloC>(
        calls, std::make_shared<SilentLogger>(), std::make_shared<JournalDisaCallManager>(journal), roles,
        std::make_shared<JournalConfigsRepository>(journal), std::make_shared<JournalPermissions>(journal));

    ~CallListTest() override { bloc->dispose(); }

    QStringList ids() const
    {
        QStringList out;
        for (const CallItem& item : bloc->callsStream().value()) out << item.call.xmlCdrUuid;
        return out;
    }
    bool fullScreenLoading() { return bloc->fullScreenLoadingStream().valueOrNull().value_or(false); }
};

TEST_F(CallListTest, StartsWithTheRepositorysTermsAndSkipsAbsentEntries)
{
    calls->lastCalls = QStringLiteral("ana");
    bloc->init();
    EXPECT_EQ(bloc->terms(), QStringLiteral("ana"));
    ASSERT_EQ(calls->callRequests.size(), 1u);
    EXPECT_EQ(calls->callRequests[0].text, QStringLiteral("ana"));
    EXPECT_TRUE(fullScreenLoading());
    CallList page = heldCalls(QStringLiteral("c"), 3);
    page.insert(1, std::nullopt);
    calls->answerCalls(0, Result<CallList>::success(page));
    EXPECT_FALSE(fullScreenLoading());
    EXPECT_EQ(ids(), (QStringList{"c-1", "c-2", "c-3"}));
    // Each row keeps its position in the answered list.
    EXPECT_EQ(bloc->callsStream().value().at(1).index, 2);
}

TEST_F(CallListTest, ScrollingToTheEndAsksOneFurtherPageAtATime)
{
    bloc->getCalls();
    calls->answerCalls(0, Result<CallList>::success(heldCalls(QStringLiteral("c"), 30)));
    bloc->scrolled(false);
    EXPECT_TRUE(calls->callRequests.empty());
    bloc->scrolled(true);
    bloc->scrolled(true);
    ASSERT_EQ(calls->callRequests.size(), 1u);
    EXPECT_TRUE(calls->callRequests[0].isPaginate);
    EXPECT_TRUE(bloc->isLoading());
    calls->answerCalls(0, Result<CallList>::success(heldCalls(QStringLiteral("c"), 60)));
    EXPECT_FALSE(bloc->isLoading());
    EXPECT_EQ(ids().size(), 60);
    bloc->scrolled(true);
    EXPECT_EQ(calls->callRequests.size(), 1u);
}

TEST_F(CallListTest, ASearchTypedWhilePagingDropsThePagesAnswer)
{
    bloc->getCalls();
    calls->answerCalls(0, Result<CallList>::success(heldCalls(QStringLiteral("c"), 30)));
    bloc->scrolled(true);
    bloc->search(QStringLiteral("+1305"));
    ASSERT_EQ(calls->callRequests.size(), 2u);
    EXPECT_EQ(calls->callRequests[1].text, QStringLiteral("305"));
    // The searched page answers first, then the superseded further page.
    calls->answerCalls(1, Result<CallList>::success(heldCalls(QStringLiteral("s"), 2)));
    calls->answerCalls(0, Result<CallList>::success(CallList()));
    EXPECT_EQ(ids(), (QStringList{"s-1", "s-2"}));
    EXPECT_FALSE(bloc->isLoading());
    EXPECT_FALSE(fullScreenLoading());
}

TEST_F(CallListTest, OnlyTheLatestSearchSetsTheRows)
{
    bloc->search(QStringLiteral("ana"));
    bloc->search(QStringLiteral("anab"));
    calls->answerCalls(1, Result<CallList>::success(heldCalls(QStringLiteral("anab"), 1)));
    EXPECT_TRUE(fullScreenLoading());
    calls->answerCalls(0, Result<CallList>::success(heldCalls(QStringLiteral("ana"), 4)));
    EXPECT_EQ(ids(), QStringList{"anab-1"});
    EXPECT_FALSE(fullScreenLoading());
}

TEST_F(CallListTest, ARefreshReplacesTheRowsEvenWithAnEmptyAnswer)
{
    bloc->getCalls();
    calls->answerCalls(0, Result<CallList>::success(heldCalls(QStringLiteral("c"), 5)));
    bloc->refreshCalls();
    ASSERT_EQ(calls->callRequests.size(), 1u);
    EXPECT_TRUE(calls->callRequests[0].refresh);
    EXPECT_FALSE(calls->callRequests[0].isPaginate);
    calls->answerCalls(0, Result<CallList>::success(CallList()));
    EXPECT_TRUE(ids().isEmpty());
    EXPECT_TRUE(bloc->models().isEmpty());
}

TEST_F(CallListTest, AFailedSearchKeepsTheRowsAndShowsTheMessage)
{
    bloc->getCalls();
    calls->answerCalls(0, Result<CallList>::success(heldCalls(QStringLiteral("c"), 2)));
    bloc->search(QStringLiteral("zzz"));
    calls->answerCalls(0, Result<CallList>::error(AppError(QStringLiteral("Service unavailable"))));
    EXPECT_EQ(ids(), (QStringList{"c-1", "c-2"}));
    EXPECT_EQ(bloc->errorMessageStream().value(), QStringLiteral("Service unavailable"));
    EXPECT_FALSE(fullScreenLoading());
}

// A first page that fails while no rows are shown leaves no message: the
// list says why in the empty state's place, until a first page answers (an
// empty one then shows the empty state).
TEST_F(CallListTest, AFirstPageThatFailsWithoutRowsSaysWhyInPlaceOfTheRows)
{
    BehaviorSubject<bool> paging;
    PagedListFrame frame(nullptr, new RowListView(), new QWidget(), bloc->fullScreenLoadingStream(), paging, 70);
    frame.followLoadFailure(bloc->loadFailureStream());
    Subscription rows =
        bloc->callsStream().listen([&](const QList<CallItem>& shown) { frame.setHasRows(!shown.isEmpty()); });
    bloc->getCalls();
    calls->answerCalls(0, Result<CallList>::error(AppError(QStringLiteral("Service unavailable"))));
    EXPECT_FALSE(bloc->errorMessageStream().hasValue()) << "said once, by the list";
    EXPECT_TRUE(frame.loadFailureShown());
    EXPECT_FALSE(frame.emptyStateShown());
    EXPECT_EQ(frame.loadFailureState()->titleText(), s().listCannotLoad());
    EXPECT_EQ(frame.loadFailureState()->infoText(),
              QStringLiteral("Service unavailable.\n") + s().listLoadsWhenServiceAnswers());

    bloc->refreshCalls();
    EXPECT_TRUE(frame.loadFailureShown()) << "until a first page answers";
    calls->answerCalls(0, Result<CallList>::success(CallList()));
    EXPECT_FALSE(frame.loadFailureShown());
    EXPECT_TRUE(frame.emptyStateShown());
    EXPECT_FALSE(bloc->loadFailureStream().value());
}

// After a first page failed, the list loads it again at the next sample in
// which the service answered: not at one from before the failure, one that
// no check answered or an offline one; once per failure, until one loads.
TEST_F(CallListTest, AFailedListLoadsAgainOnceTheServiceAnswers)
{
    auto monitor = std::make_shared<SampleQualityMonitor>();
    monitor->serviceAnswers();
    bloc->reloadWhenServiceAnswers(monitor);
    const auto fail = [&] { calls->answerCalls(0, Result<CallList>::error(AppError(QStringLiteral("refused")))); };
    bloc->getCalls();
    fail();
    monitor->serviceSilent();
    monitor->publish(NetworkQuality::none, false);
    EXPECT_TRUE(calls->callRequests.empty());

    monitor->serviceAnswers();
    ASSERT_EQ(calls->callRequests.size(), 1u);
    EXPECT_TRUE(calls->callRequests[0].refresh);
    EXPECT_TRUE(fullScreenLoading()) << "with the placeholder rows";
    monitor->serviceAnswers();
    EXPECT_EQ(calls->callRequests.size(), 1u);
    // It fails again: the next answered sample tries again.
    fail();
    EXPECT_TRUE(bloc->loadFailureStream().value());
    monitor->publish(NetworkQuality::poor, true);
    ASSERT_EQ(calls->callRequests.size(), 1u);
    calls->answerCalls(0, Result<CallList>::success(heldCalls(QStringLiteral("c"), 3)));
    EXPECT_EQ(ids().size(), 3);
    EXPECT_FALSE(bloc->loadFailureStream().value());
    monitor->serviceAnswers();
    EXPECT_TRUE(calls->callRequests.empty());

    // A refresh that fails over rows keeps them, says so once, and loads
    // again once the service answers.
    bloc->refreshCalls();
    fail();
    EXPECT_EQ(ids().size(), 3);
    EXPECT_EQ(bloc->errorMessageStream().value(), QStringLiteral("refused"));
    EXPECT_FALSE(bloc->loadFailureStream().value());
    monitor->serviceAnswers();
    ASSERT_EQ(calls->callRequests.size(), 1u);
    EXPECT_TRUE(calls->callRequests[0].refresh);
}

TEST_F(CallListTest, WithoutTheRoleNothingIsAskedAndTheListIsEmpty)
{
    bloc->getCalls();
    calls->answerCalls(0, Result<CallList>::success(heldCalls(QStringLiteral("c"), 2)));
    roles->call = false;
    bloc->refreshCalls();
    bloc->getCalls();
    EXPECT_TRUE(calls->callRequests.empty());
    EXPECT_TRUE(ids().isEmpty());
    EXPECT_FALSE(fullScreenLoading());
}

TEST_F(CallListTest, AnswersAfterTheScreenIsGoneAreDropped)
{
    bloc->getCalls();
    bloc->dispose();
    calls->answerCalls(0, Result<CallList>::success(heldCalls(QStringLiteral("c"), 2)));
    EXPECT_TRUE(bloc->callsStream().isClosed());
}

TEST_F(CallListTest, BlockAndUnblockAnswerTheServiceAndReloadTheList)
{
    bool answered = false;
    bloc->blockNumber(QStringLiteral("2125550001"), QStringLiteral("spam"), [&](bool ok) { answered = ok; });
    EXPECT_TRUE(answered);
    EXPECT_EQ(calls->blocked, QStringList{"2125550001 / spam"});
    ASSERT_EQ(calls->callRequests.size(), 1u);
    EXPECT_TRUE(calls->callRequests[0].refresh);

    // Without the role the repository answers false: no message, still a reload.
    calls->blockAnswer = Result<bool>::success(false);
    bloc->unblockNumber(QStringLiteral("blk-1"), [&](bool ok) { answered = ok; });
    EXPECT_FALSE(answered);
    EXPECT_EQ(calls->unblocked, QStringList{"blk-1"});
    EXPECT_EQ(calls->callRequests.size(), 2u);

    calls->blockAnswer = Result<bool>::error(AppError(QStringLiteral("Number already blocked")));
    bloc->blockNumber(QStringLiteral("2125550001"), QStringLiteral("spam"), [&](bool ok) { answered = ok; });
    EXPECT_FALSE(answered);
    EXPECT_EQ(bloc->errorMessageStream().value(), QStringLiteral("Number already blocked"));
    EXPECT_EQ(calls->callRequests.size(), 2u);
}

TEST(VoiceMailList, ReadsTheVoicemailTermsAndNeedsTheVoicemailRole)
{
    CallStartJournal journal;
    auto calls = std::make_shared<HeldCallRepository>();
    auto roles = std::make_shared<FakeAccessManager>();
    calls->lastCalls = QStringLiteral("calls");
    calls->lastVoiceMails = QStringLiteral("mails");
    auto bloc = std::make_shared<VoiceMailBloC>(
        calls, std::make_shared<SilentLogger>(), std::make_shared<JournalDisaCallManager>(journal), roles,
        std::make_shared<JournalConfigsRepository>(journal), std::make_shared<JournalPermissions>(journal));
    bloc->init();
    ASSERT_EQ(calls->voiceMailRequests.size(), 1u);
    EXPECT_EQ(calls->voiceMailRequests[0].text, QStringLiteral("mails"));
    EXPECT_TRUE(calls->callRequests.empty());
    roles->voicemail = false;
    bloc->refreshCalls();
    EXPECT_EQ(calls->voiceMailRequests.size(), 1u);
    bloc->dispose();
}

}  // namespace
