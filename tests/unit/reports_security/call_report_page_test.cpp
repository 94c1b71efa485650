// The call report page over its controller and a repository whose answers
// the test gives: the cards, the table with its totals row, the range
// dialog, the refresh button and a failed load.
#include "report_security_fakes.h"

#include "support/current_strings.h"
#include "support/snack_bar_log.h"
#include "support/wait.h"
#include "ui/base/notices/snack_bar_view.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/settings/call_report/call_report_figures.h"
#include "ui/settings/call_report/call_report_page.h"
#include "ui/settings/call_report/call_report_range_dialog.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class CallReportPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registry.now = localAt(2026, 6, 15, 9, 30);
        nav.resize(1000, 760);
        caller = new QWidget();
        nav.push(caller);
        nav.show();
        page = new CallReportPage();
        NavigationUtils::push(caller, page);
        ASSERT_TRUE(waitUntil([&] { return nav.top() == page; }));
        settle();
    }
    void TearDown() override
    {
        if (SnackBarView* view = SnackBarView::shownIn(&nav)) view->dismiss();
    }

    void answerAll(const ReportTotalModel& totals, const QList<CallReportExtensionModel>& rows)
    {
        registry.calls->answerTotals(Result<ReportTotalModel>::success(totals));
        registry.calls->answerExtensions(Result<QList<CallReportExtensionModel>>::success(rows));
    }
    std::vector<QString> values() const
    {
        std::vector<QString> out;
        for (int c = 0; c < CallReportPage::CardCount; ++c) out.push_back(page->cardValue(CallReportPage::Card(c)));
        return out;
    }
    CallReportRangeDialog* openDialog()
    {
        page->openRangeDialog();
        waitUntil([&] { return qobject_cast<CallReportRangeDialog*>(nav.top()) != nullptr; });
        return qobject_cast<CallReportRangeDialog*>(nav.top());
    }

    ReportSecurityRegistry registry;
    AppNavigator nav;
    QWidget* caller = nullptr;
    CallReportPage* page = nullptr;
};

std::vector<QString> texts(std::initializer_list<const char*> list)
{
    std::vector<QString> out;
    for (const char* t : list) out.push_back(QString::fromUtf8(t));
    return out;
}

}  // namespace

// Today at first, zeros under the loading layer, then the figures in their
// cards and the table with its totals row.
TEST_F(CallReportPageTest, ShowsTheFiguresOfTodayWithTheTotalsRow)
{
    EXPECT_EQ(page->currentRange(), 0);
    EXPECT_EQ(page->chipText(), s().today());
    EXPECT_TRUE(page->loadingLayer()->isVisibleTo(page));
    EXPECT_FALSE(page->refreshButton()->isHidden());
    EXPECT_EQ(values(), texts({"0", "00:00", "0", "00:00", "0", "00:00", "0", "00:00"}));
    ASSERT_EQ(registry.calls->totals.size(), 1u);
    EXPECT_EQ(registry.calls->totals[0].from, localAt(2026, 6, 15));

    answerAll(sampleTotals(), sampleRows());
    EXPECT_FALSE(page->loadingLayer()->isVisibleTo(page));
    EXPECT_EQ(page->cardLabel(CallReportPage::Waiting), QStringLiteral("Calls in Waiting List"));
    EXPECT_EQ(values(), texts({"15", "01:35", "12", "01:00", "3", "00:04", "0", "01:30"}));
    const QList<QStringList> cells = page->tableCells();
    ASSERT_EQ(cells.size(), 4);
    EXPECT_EQ(cells[0], (QStringList{s().extension(), s().call(), s().inbound(), s().outbound()}));
    EXPECT_EQ(cells[1], (QStringList{"1001-Dana Demo", "12", "7", "5"}));
    // Without a caller-id name: the number and "-".
    EXPECT_EQ(cells[2], (QStringList{"1002-", "3", "0", "3"}));
    EXPECT_EQ(cells[3], (QStringList{"Totals", "15", "7", "8"}));
}

// No rows: the header and a totals row of zeros.
TEST_F(CallReportPageTest, AnEmptyPeriodShowsZeros)
{
    answerAll(ReportTotalModel::zero(), {});
    const QList<QStringList> cells = page->tableCells();
    ASSERT_EQ(cells.size(), 2);
    EXPECT_EQ(cells[1], (QStringList{"Totals", "0", "0", "0"}));
    EXPECT_EQ(values(), texts({"0", "00:00", "0", "00:00", "0", "00:00", "0", "00:00"}));
}

// The dialog marks the current range; another range becomes current and
// loads; the current one, or dismissing the dialog, loads nothing.
TEST_F(CallReportPageTest, TheRangeDialogChangesThePeriod)
{
    answerAll(sampleTotals(), sampleRows());
    CallReportRangeDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->options().size(), 6);
    EXPECT_EQ(dialog->options()[3]->text(), s().thisMonth());
    QTest::mouseClick(dialog->options()[3], Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return nav.top() == page; }));
    EXPECT_EQ(page->currentRange(), 3);
    EXPECT_EQ(page->chipText(), s().thisMonth());
    ASSERT_EQ(registry.calls->totals.size(), 1u);
    EXPECT_EQ(registry.calls->totals[0].from, localAt(2026, 6, 1));
    answerAll(ReportTotalModel::zero(), {});

    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->choose(3);
    // The dialog closing shows the choice was handled.
    ASSERT_TRUE(waitUntil([&] { return nav.top() == page; }));
    settle();
    EXPECT_TRUE(registry.calls->totals.empty()) << "the range shown is not loaded again";

    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    NavigationUtils::pop(dialog);
    ASSERT_TRUE(waitUntil([&] { return nav.top() == page; }));
    settle();
    EXPECT_EQ(page->currentRange(), 3);
    EXPECT_TRUE(registry.calls->totals.empty());

    // The round button loads the current range again, with the time now.
    registry.now = localAt(2026, 6, 15, 9, 45);
    QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
    ASSERT_EQ(registry.calls->totals.size(), 1u);
    EXPECT_EQ(registry.calls->totals[0].from, localAt(2026, 6, 1));
    EXPECT_EQ(registry.calls->totals[0].to, localAt(2026, 6, 15, 9, 45));
}

// While loading, the layer takes the chip's clicks but not the round button.
TEST_F(CallReportPageTest, TheLoadingLayerCoversTheChipButNotTheRefreshButton)
{
    const QPoint chip = page->rangeChip()->mapTo(page, page->rangeChip()->rect().center());
    EXPECT_EQ(page->childAt(chip), page->loadingLayer());
    const QPoint fab = page->refreshButton()->mapTo(page, page->refreshButton()->rect().center());
    EXPECT_EQ(page->childAt(fab), page->refreshButton());
}

// A failed load of another period: the error in the snackbar and no
// figures of the old period under the new label.
TEST_F(CallReportPageTest, AFailedLoadShowsTheErrorAndNoStaleFigures)
{
    answerAll(sampleTotals(), sampleRows());
    page->selectRange(4);
    EXPECT_EQ(page->chipText(), s().last30Days());
    SnackBarLog said(&nav);
    registry.calls->answerTotals(Result<ReportTotalModel>::error(AppError(s().notNetworkConnect())));
    registry.calls->answerExtensions(
        Result<QList<CallReportExtensionModel>>::error(AppError(s().notNetworkConnect())));
    SnackBarView* snack = SnackBarView::shownIn(&nav);
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->message(), s().notNetworkConnect());
    EXPECT_EQ(said.messages(), QStringList{s().notNetworkConnect()}) << "both steps failed: said once";
    const QString none = CallReportFigures::unknown();
    EXPECT_EQ(values(), std::vector<QString>(CallReportPage::CardCount, none));
    const QList<QStringList> cells = page->tableCells();
    ASSERT_EQ(cells.size(), 2);
    EXPECT_EQ(cells[1], (QStringList{"Totals", none, none, none}));
    EXPECT_FALSE(page->loadingLayer()->isVisibleTo(page));
    // The next load that fails says it again, once.
    said.clear();
    page->selectRange(3);
    registry.calls->answerTotals(Result<ReportTotalModel>::success(sampleTotals()));
    registry.calls->answerExtensions(
        Result<QList<CallReportExtensionModel>>::error(AppError(s().notNetworkConnect())));
    EXPECT_EQ(said.messages(), QStringList{s().notNetworkConnect()});
}
