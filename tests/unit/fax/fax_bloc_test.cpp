#include "fax_fakes.h"

#include "data/global_status/global_status.h"

#include "domain/exceptions/server_exception.h"
#include "domain/exceptions/socket_exception.h"
#include "support/current_strings.h"
#include "support/fakes/sample_quality_monitor.h"

#include <gtest/gtest.h>

namespace {

using R = Result<QList<FaxModel>>;

class FaxBlocTest : public ::testing::Test {
protected:
    std::shared_ptr<HeldFaxRepository> repo = std::make_shared<HeldFaxRepository>();
    std::shared_ptr<SilentLogger> logger = std::make_shared<SilentLogger>();
    std::shared_ptr<FaxBloC> bloc = std::make_shared<FaxBloC>(repo, logger);

    void TearDown() override { bloc->dispose(); }

    QStringList shown() const { return idsOf(bloc->receivedFaxStream().value()); }
    // Answers the last received-list request.
    void answerLast(const QList<FaxModel>& faxes) { repo->box(false).back()->answer(R::success(faxes)); }
    int lastPage() { return repo->box(false).back()->page; }
    std::optional<QString> error() const { return bloc->errorMessageStream().valueOrNull().value_or(std::nullopt); }
};

}  // namespace

// The paging rules of one list, step by step: a full page moves the
// counter, a short one does not, and a page asked again (or a list that
// moved) never shows a fax twice.
TEST_F(FaxBlocTest, PagesByFifteenWithoutShowingAFaxTwice)
{
    struct Step {
        const char* what;
        bool isPagination;
        QList<FaxModel> answer;
        int askedPage;
        int counterAfter;
        int rowsAfter;
    };
    const QList<FaxModel> first = faxesNamed(QStringLiteral("a"), 1, 15);
    QList<FaxModel> moved = faxesNamed(QStringLiteral("a"), 14, 15);  // the last two of page 1 again
    moved += faxesNamed(QStringLiteral("a"), 16, 28);
    const std::vector<Step> steps{
        {"first page, full", false, first, 1, 2, 15},
        {"page 2, moved by two: 2 dropped, 13 appended", true, moved, 2, 3, 28},
        {"page 3, short", true, faxesNamed(QStringLiteral("a"), 29, 32), 3, 3, 32},
        {"page 3 again: all four already shown", true, faxesNamed(QStringLiteral("a"), 29, 32), 3, 3, 32},
        {"page 3 again with one new fax", true, faxesNamed(QStringLiteral("a"), 29, 33), 3, 3, 33},
        {"page 3 empty: nothing changes", true, {}, 3, 3, 33},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        bloc->getReceivedFaxList(step.isPagination, step.isPagination ? std::nullopt : std::optional<int>(1));
        EXPECT_EQ(lastPage(), step.askedPage);
        EXPECT_EQ(repo->box(false).back()->pageSize, 15);
        answerLast(step.answer);
        EXPECT_EQ(bloc->receivedPage, step.counterAfter);
        EXPECT_EQ(shown().size(), step.rowsAfter);
        EXPECT_EQ(shown().removeDuplicates(), 0);
    }
    EXPECT_EQ(shown().first(), QStringLiteral("a1"));
    EXPECT_EQ(shown().last(), QStringLiteral("a33"));
}

// A short first page leaves the counter at 1: the next page asks for page 1
// again and its answer replaces the list.
TEST_F(FaxBlocTest, AShortFirstPageIsAskedAgainAndReplaced)
{
    bloc->getReceivedFaxList(false, 1);
    answerLast(faxesNamed(QStringLiteral("b"), 1, 7));
    EXPECT_EQ(bloc->receivedPage, 1);
    EXPECT_EQ(shown().size(), 7);
    EXPECT_FALSE(bloc->receivedMayHaveMore());
    bloc->getReceivedFaxList(true);
    EXPECT_EQ(lastPage(), 1);
    answerLast(faxesNamed(QStringLiteral("b"), 1, 9));
    EXPECT_EQ(shown(), idsOf(faxesNamed(QStringLiteral("b"), 1, 9)));
}

// A refresh asks for page 1 without a flag, and the counter goes to 2 even
// for a short page; a search without hits empties the list.
TEST_F(FaxBlocTest, RefreshAndSearchReplaceTheList)
{
    bloc->getReceivedFaxList(false, 1);
    answerLast(faxesNamed(QStringLiteral("c"), 1, 15));
    bool done = false;
    const bool fullBefore = bloc->receivedFaxFullLoadingStream().value();
    bloc->refreshReceivedFaxList([&] { done = true; });
    EXPECT_EQ(bloc->receivedFaxFullLoadingStream().value(), fullBefore);
    EXPECT_EQ(lastPage(), 1);
    answerLast(faxesNamed(QStringLiteral("r"), 1, 3));
    EXPECT_TRUE(done);
    EXPECT_EQ(bloc->receivedPage, 2);
    EXPECT_EQ(shown(), idsOf(faxesNamed(QStringLiteral("r"), 1, 3)));

    bloc->receivedTerms = QStringLiteral("nobody");
    bloc->getReceivedFaxList(false, 1);
    EXPECT_EQ(repo->box(false).back()->terms, QStringLiteral("nobody"));
    answerLast({});
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(bloc->receivedPage, 1);
}

// One further page at a time; a new first page supersedes a further page
// still loading, whose answer is then dropped.
TEST_F(FaxBlocTest, OneFurtherPageAtATimeAndTheLatestFirstPageWins)
{
    bloc->getReceivedFaxList(false, 1);
    answerLast(faxesNamed(QStringLiteral("d"), 1, 15));
    bloc->getReceivedFaxList(true);
    bloc->getReceivedFaxList(true);
    EXPECT_EQ(repo->box(false).size(), 2u);
    EXPECT_TRUE(bloc->receivedFaxLoadingStream().value());
    const size_t paging = repo->lists.size() - 1;

    bloc->receivedTerms = QStringLiteral("ana");
    bloc->getReceivedFaxList(false, 1);
    answerLast(faxesNamed(QStringLiteral("s"), 1, 2));
    repo->lists[paging].answer(R::success(faxesNamed(QStringLiteral("d"), 16, 30)));
    EXPECT_EQ(shown(), idsOf(faxesNamed(QStringLiteral("s"), 1, 2)));
    EXPECT_FALSE(bloc->receivedFaxLoadingStream().value());
    EXPECT_FALSE(bloc->receivedFaxFullLoadingStream().value());
}

// A failure keeps the rows and lowers the flag; the sent list is the same
// machinery on the outbox.
TEST_F(FaxBlocTest, AFailureKeepsTheRowsAndSaysWhy)
{
    bloc->getSendFaxList(false, 1);
    ASSERT_EQ(repo->box(true).size(), 1u);
    repo->box(true).back()->answer(R::success(faxesNamed(QStringLiteral("e"), 1, 4)));
    bloc->getSendFaxList(true);
    EXPECT_TRUE(bloc->sendFaxLoadingStream().value());
    repo->box(true).back()->answer(R::error(AppError::of(ServerException(500, QStringLiteral("Busy")))));
    EXPECT_EQ(idsOf(bloc->sendFaxStream().value()).size(), 4);
    EXPECT_FALSE(bloc->sendFaxLoadingStream().value());
    EXPECT_EQ(error(), QStringLiteral("Busy"));
}

// Lists that could not load while they showed nothing say why instead of
// their empty states (no message besides), and load again, each that
// failed, once the service answers; rows shown stay, with the message.
TEST_F(FaxBlocTest, ListsThatCouldNotLoadLoadAgainOnceTheServiceAnswers)
{
    auto monitor = std::make_shared<SampleQualityMonitor>();
    bloc->reloadWhenServiceAnswers(monitor);
    const AppError refused = AppError::of(SocketException(QStringLiteral("Connection refused")));
    bloc->loadInitialData();
    repo->box(false).back()->answer(R::error(refused));
    ASSERT_EQ(repo->box(true).size(), 1u);
    repo->box(true).back()->answer(R::error(refused));
    ASSERT_EQ(repo->lineAnswers.size(), 1u);
    repo->lineAnswers.back()(Result<QList<FaxConfiguration>>::error(refused));
    EXPECT_FALSE(error().has_value());
    EXPECT_TRUE(bloc->receivedFaxFailureStream().value());
    EXPECT_TRUE(bloc->sendFaxFailureStream().value());
    EXPECT_TRUE(bloc->faxConfigurationFailureStream().value());

    monitor->serviceSilent();
    EXPECT_EQ(repo->lists.size(), 2u);
    monitor->serviceAnswers();
    ASSERT_EQ(repo->box(false).size(), 2u);
    ASSERT_EQ(repo->box(true).size(), 2u);
    ASSERT_EQ(repo->lineAnswers.size(), 2u);
    EXPECT_EQ(repo->box(false).back()->page, 1);
    EXPECT_TRUE(bloc->receivedFaxFullLoadingStream().value());
    repo->box(false).back()->answer(R::success(faxesNamed(QStringLiteral("r"), 1, 3)));
    repo->box(true).back()->answer(R::success({}));
    FaxConfiguration line;
    repo->lineAnswers.back()(Result<QList<FaxConfiguration>>::success({line}));
    EXPECT_EQ(shown().size(), 3);
    EXPECT_FALSE(bloc->receivedFaxFailureStream().value());
    EXPECT_FALSE(bloc->sendFaxFailureStream().value());
    EXPECT_FALSE(bloc->faxConfigurationFailureStream().value());
    monitor->serviceAnswers();
    EXPECT_EQ(repo->lists.size(), 4u) << "nothing waits any more";

    // A refresh that fails over rows keeps them and says so.
    bloc->refreshReceivedFaxList();
    repo->box(false).back()->answer(R::error(AppError::of(ServerException(500, QStringLiteral("Busy")))));
    EXPECT_EQ(shown().size(), 3);
    EXPECT_EQ(error(), QStringLiteral("Busy"));
    EXPECT_FALSE(bloc->receivedFaxFailureStream().value());
}

// The first load: received first; then the sent list and the fax lines
// (page 1 of 50) without waiting.
TEST_F(FaxBlocTest, InitialDataLoadsReceivedThenSentAndLines)
{
    bool done = false;
    bloc->loadInitialData([&] { done = true; });
    EXPECT_TRUE(bloc->receivedFaxFullLoadingStream().value());
    EXPECT_TRUE(repo->box(true).empty());
    EXPECT_TRUE(repo->lineAnswers.empty());
    answerLast(faxesNamed(QStringLiteral("f"), 1, 2));
    EXPECT_TRUE(done);
    EXPECT_EQ(repo->box(true).size(), 1u);
    ASSERT_EQ(repo->lineLimits.size(), 1u);
    EXPECT_EQ(repo->lineLimits[0], std::make_pair(1, 50));
    EXPECT_TRUE(bloc->configurationFaxLoadingStream().value());
    FaxConfiguration line;
    line.faxUuid = QStringLiteral("l1");
    repo->lineAnswers[0](Result<QList<FaxConfiguration>>::success({line}));
    EXPECT_FALSE(bloc->configurationFaxLoadingStream().value());
    EXPECT_EQ(bloc->faxConfigurationStream().value().size(), 1);
}

// Downloads: the path is published; a document still being transmitted
// (424) says so and publishes nothing; offline says so. The flag of the
// list the download started from is raised meanwhile.
TEST_F(FaxBlocTest, DownloadsPublishThePathOrSayWhyNot)
{
    struct Case {
        const char* what;
        std::optional<Result<QString>> answer;
        QString path;
        QString message;
    };
    const std::vector<Case> cases{
        {"saved", Result<QString>::success(QStringLiteral("/data/downloads/13055550100_x.pdf")),
         QStringLiteral("/data/downloads/13055550100_x.pdf"), QString()},
        {"in transmission", Result<QString>::error(AppError::of(ServerException(424, QStringLiteral("x")))), QString(),
         QStringLiteral("Sorry, fax view is unavailable while transmitting")},
        {"offline", Result<QString>::error(AppError(QStringLiteral("No network connection"))), QString(),
         QStringLiteral("No network connection")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto local = std::make_shared<FaxBloC>(repo, logger);
        local->getFaxDocument(QStringLiteral("id-1"), QStringLiteral("13055550100_t"), true);
        EXPECT_TRUE(local->receivedFaxLoadingStream().value());
        EXPECT_FALSE(local->sendFaxLoadingStream().hasValue());
        EXPECT_EQ(repo->documents.back().document.name, QStringLiteral("13055550100_t"));
        EXPECT_EQ(repo->documents.back().document.extension, QStringLiteral(".pdf"));
        repo->documents.back().answer(*c.answer);
        EXPECT_FALSE(local->receivedFaxLoadingStream().value());
        EXPECT_EQ(local->downloadFileStream().valueOrNull().value_or(QString()), c.path);
        EXPECT_EQ(local->errorMessageStream().valueOrNull().value_or(std::nullopt).value_or(QString()), c.message);
        local->dispose();
    }
}

// Answers after the page closed are dropped.
TEST_F(FaxBlocTest, AnswersAfterDisposeAreDropped)
{
    bloc->getReceivedFaxList(false, 1);
    bloc->dispose();
    answerLast(faxesNamed(QStringLiteral("g"), 1, 3));
    EXPECT_TRUE(bloc->receivedFaxStream().isClosed());
}

// A new fax asked for from outside the page: the controller answers it once
// and clears it; without the status bus, never.
TEST(FaxQuickAction, TheNewFaxQuickActionIsReadOnce)
{
    auto status = std::make_shared<GlobalStatus>();
    auto repo = std::make_shared<HeldFaxRepository>();
    FaxBloC bloc(repo, std::make_shared<SilentLogger>(), status);
    EXPECT_FALSE(bloc.quickActionActive());
    status->setNewFaxQuickAction(true);
    status->setNewMessageQuickAction(true);
    EXPECT_TRUE(bloc.quickActionActive());
    EXPECT_FALSE(bloc.quickActionActive());
    EXPECT_TRUE(status->takeNewMessageQuickAction()) << "the message flag is the conversations page's";
    status->setNewFaxQuickAction(true);
    FaxBloC without(repo, std::make_shared<SilentLogger>());
    EXPECT_FALSE(without.quickActionActive());
    bloc.dispose();
    without.dispose();
}
