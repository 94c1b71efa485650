// The call report's controller over a repository whose answers the test
// gives: the periods it asks for, what it publishes, and that a failed load
// never leaves another period's figures behind.
#include "report_security_fakes.h"

#include "support/current_strings.h"
#include "ui/settings/call_report/call_report_figures.h"

#include <gtest/gtest.h>

#include <vector>

// The duration texts of the cards (seconds rounded down first) and the
// counts (rounded to the nearest whole number).
TEST(CallReportFiguresTest, DurationsAndCounts)
{
    struct Case {
        double value;
        const char* duration;
    };
    const std::vector<Case> durations{
        {0, "00:00"},      {59, "00:59"},      {59.99, "00:59"},  {60, "01:00"},
        {61.5, "01:01"},   {3599, "59:59"},    {3600, "01:00"},   {3629, "01:00"},
        {3630, "01:01"},   {5399, "01:30"},    {7199, "02:00"},   {36000, "010:00"},
    };
    for (const Case& c : durations) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(CallReportFigures::duration(c.value), QString::fromLatin1(c.duration));
    }
    EXPECT_EQ(CallReportFigures::count(0.0), QStringLiteral("0"));
    EXPECT_EQ(CallReportFigures::count(12.4), QStringLiteral("12"));
    EXPECT_EQ(CallReportFigures::count(12.5), QStringLiteral("13"));
    EXPECT_EQ(CallReportFigures::count(1e6), QStringLiteral("1000000"));
    // A value the service sent that is no number is not shown as zero.
    EXPECT_EQ(CallReportFigures::count(std::nullopt), CallReportFigures::unknown());
    EXPECT_EQ(CallReportFigures::duration(std::nullopt), CallReportFigures::unknown());
    EXPECT_EQ(CallReportFigures::duration(std::numeric_limits<double>::infinity()), CallReportFigures::unknown());
}

TEST(CallReportFiguresTest, TotalsRowAddsUpEveryRow)
{
    EXPECT_EQ(CallReportFigures::sums({}), (CallReportFigures::Sums{0, 0, 0}));
    const CallReportFigures::Sums sums = CallReportFigures::sums(sampleRows());
    EXPECT_EQ(sums, (CallReportFigures::Sums{15, 7, 8}));
}

namespace {

class CallReportBloCTest : public ::testing::Test {
protected:
    std::shared_ptr<ReportCallRepository> calls = std::make_shared<ReportCallRepository>();
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    QDateTime now;
    CallReportBloC bloc{calls, logger, [this] { return now; }};
    std::vector<std::optional<QString>> errors;
    Subscription errorSub = bloc.errorMessageStream().listen([this](const std::optional<QString>& e) {
        errors.push_back(e);
    });

    void TearDown() override { bloc.dispose(); }

    bool hasTotals() { return bloc.streamTotal().hasValue() && bloc.streamTotal().value().has_value(); }
    bool hasRows() { return bloc.streamExtension().hasValue() && bloc.streamExtension().value().has_value(); }
};

}  // namespace

// Totals first, then the extensions; each request for the period at the
// time it is sent; the loading flag until the last answer.
TEST_F(CallReportBloCTest, LoadsTotalsThenExtensionsOfThePeriod)
{
    const ReportZone zone("America/New_York");
    now = localAt(2026, 3, 9, 10, 15);
    bloc.loadData(1);
    EXPECT_TRUE(bloc.isLoading());
    ASSERT_EQ(calls->totals.size(), 1u);
    EXPECT_TRUE(calls->extensions.empty()) << "the extensions wait for the totals";
    EXPECT_EQ(calls->totals[0].from, localAt(2026, 3, 8));
    EXPECT_EQ(calls->totals[0].to, localAt(2026, 3, 8, 23, 59, 59));
    EXPECT_FALSE(bloc.streamTotal().hasValue());

    now = localAt(2026, 3, 9, 10, 16);
    calls->answerTotals(Result<ReportTotalModel>::success(sampleTotals()));
    ASSERT_TRUE(hasTotals());
    EXPECT_EQ(*bloc.streamTotal().value(), sampleTotals());
    ASSERT_EQ(calls->extensions.size(), 1u);
    EXPECT_EQ(calls->extensions[0].from, localAt(2026, 3, 8));
    EXPECT_TRUE(bloc.isLoading());
    calls->answerExtensions(Result<QList<CallReportExtensionModel>>::success(sampleRows()));
    ASSERT_TRUE(hasRows());
    EXPECT_EQ(*bloc.streamExtension().value(), sampleRows());
    EXPECT_FALSE(bloc.isLoading());
    EXPECT_TRUE(errors.empty());

    // "now" is read again for each step of a load that ends now.
    now = localAt(2026, 3, 9, 11, 0);
    bloc.loadData(0);
    EXPECT_EQ(calls->totals[0].from, localAt(2026, 3, 9));
    EXPECT_EQ(calls->totals[0].to, localAt(2026, 3, 9, 11, 0));
    now = localAt(2026, 3, 9, 11, 1);
    calls->answerTotals(Result<ReportTotalModel>::success(ReportTotalModel::zero()));
    EXPECT_EQ(calls->extensions[0].to, localAt(2026, 3, 9, 11, 1));
}

// Stale figures: after a failed load of another period, the old period's
// numbers are gone from both streams and the error is published.
TEST_F(CallReportBloCTest, AFailedLoadOfAnotherPeriodLeavesNoOldFigures)
{
    now = localAt(2026, 6, 15, 9);
    bloc.loadData(0);
    calls->answerTotals(Result<ReportTotalModel>::success(sampleTotals()));
    calls->answerExtensions(Result<QList<CallReportExtensionModel>>::success(sampleRows()));
    ASSERT_TRUE(hasTotals() && hasRows());

    bloc.loadData(5);
    // From the start of the new load, today's figures are not shown as the year's.
    EXPECT_FALSE(hasTotals());
    EXPECT_FALSE(hasRows());
    calls->answerTotals(Result<ReportTotalModel>::error(AppError(QStringLiteral("Server unavailable"))));
    EXPECT_FALSE(hasTotals());
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), QStringLiteral("Server unavailable"));
    // The extension step still runs.
    ASSERT_EQ(calls->extensions.size(), 1u);
    calls->answerExtensions(Result<QList<CallReportExtensionModel>>::success(sampleRows()));
    EXPECT_TRUE(hasRows());
    EXPECT_FALSE(bloc.isLoading());
}

// A failed refresh of the same period empties what failed, keeps what came.
TEST_F(CallReportBloCTest, AFailedRefreshEmptiesTheFiguresThatFailed)
{
    now = localAt(2026, 6, 15, 9);
    bloc.loadData(2);
    calls->answerTotals(Result<ReportTotalModel>::success(sampleTotals()));
    calls->answerExtensions(Result<QList<CallReportExtensionModel>>::success(sampleRows()));

    bloc.loadData(2);
    EXPECT_TRUE(hasTotals() && hasRows()) << "the same period's figures stay while it reloads";
    calls->answerTotals(Result<ReportTotalModel>::success(ReportTotalModel::zero()));
    calls->answerExtensions(Result<QList<CallReportExtensionModel>>::error(
        AppError(CustomLocalizationsDelegate::stringsBase->notNetworkConnect())));
    EXPECT_EQ(*bloc.streamTotal().value(), ReportTotalModel::zero());
    EXPECT_FALSE(hasRows());
    EXPECT_EQ(errors.back(), s().notNetworkConnect());
    EXPECT_FALSE(bloc.isLoading());
}

// Two loads under way: only the latest one's answers are shown, and the
// loading flag stays until it ends.
TEST_F(CallReportBloCTest, AnEarlierLoadStillUnderWayIsDropped)
{
    now = localAt(2026, 6, 15, 9);
    bloc.loadData(0);
    bloc.loadData(0);
    ASSERT_EQ(calls->totals.size(), 2u);
    calls->answerTotals(Result<ReportTotalModel>::success(sampleTotals()));
    EXPECT_FALSE(bloc.streamTotal().hasValue());
    EXPECT_TRUE(calls->extensions.empty());
    EXPECT_TRUE(bloc.isLoading());
    calls->answerTotals(Result<ReportTotalModel>::success(ReportTotalModel::zero()));
    calls->answerExtensions(Result<QList<CallReportExtensionModel>>::success({}));
    EXPECT_EQ(*bloc.streamTotal().value(), ReportTotalModel::zero());
    EXPECT_FALSE(bloc.isLoading());
}

// An answer after the page went is dropped.
TEST_F(CallReportBloCTest, NothingIsPublishedAfterDispose)
{
    now = localAt(2026, 6, 15, 9);
    bloc.loadData(0);
    bloc.dispose();
    calls->answerTotals(Result<ReportTotalModel>::success(sampleTotals()));
    EXPECT_FALSE(bloc.streamTotal().hasValue());
}
