// The recent-calls list grown to 10,000 rows: scrolling it a screen at a
// time and painting what is visible (goal: a frame well under 16 ms, so
// scrolling never stalls), one step of a wheel turn, growing the list by a
// page of 30 (goal: under 1 ms, no re-layout of the rows held), and the
// memory the rows take (goal: well under 1 KB a row).

#include "access/access_manager.h"
#include "ui/base/list_view/list_rows_model.h"
#include "ui/base/list_view/row_list_view.h"
#include "ui/call_history/call_history_row_delegate.h"
#include "ui/call_history/call_history_rows.h"

#include <QApplication>
#include <QPixmap>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

constexpr int kRows = 10000;

class AllRoles : public AccessManager {
public:
    void determinateAppAccess() override {}
    bool hasCallAccess() const override { return true; }
    bool hasTextingAccess() const override { return true; }
    bool hasFaxAccess() const override { return true; }
    bool hasCallBlockAccess() const override { return true; }
    bool hasVoicemailAccess() const override { return true; }
    bool isAdmin() const override { return false; }
    bool canRemoveTexting() const override { return false; }
};

// Calls of every shape the rows draw: contacts, missed, blocked, recordings.
QList<CallItem> calls(int count, int first = 0)
{
    QList<CallItem> out;
    out.reserve(count);
    const QDateTime newest = QDateTime::currentDateTime();
    for (int n = first; n < first + count; ++n) {
        Call c;
        c.xmlCdrUuid = QStringLiteral("c%1-0000-4000-8000-000000000000").arg(n, 7, 10, QLatin1Char('0'));
        c.direction = n % 3 == 0 ? QStringLiteral("outbound") : QStringLiteral("inbound");
        c.callerIdName = QStringLiteral("Caller number %1 of the long list").arg(n);
        c.callerIdNumber = QString::number(2015550000LL + n);
        c.callerDestination = QStringLiteral("3055550100");
        c.startStamp = newest.addSecs(-90LL * n);
        c.duration = 30 + n % 600;
        c.missedCall = n % 5 == 0;
        if (n % 7 == 0) c.recordPath = QStringLiteral("/rec/%1.mp3").arg(n);
        if (n % 11 == 0) {
            BlockNumber block;
            block.callBlockUuid = QStringLiteral("b%1").arg(n);
            c.callBlock = block;
        }
        out.append(CallItem{c, n, false});
    }
    return out;
}

struct List {
    AllRoles roles;
    ListRowsModel<CallItem> model;
    RowListView view;
    CallHistoryRowDelegate delegate{[this](int row) { return CallHistoryRows::row(model.rowAt(row), roles, &view); }};

    List()
    {
        model.setRows(calls(kRows));
        view.setModel(&model);
        view.setRowDelegate(&delegate);
        delegate.setSearch(QStringLiteral("Caller"));
        view.resize(900, 700);
        view.show();
        QApplication::processEvents();
    }
    // Paints the visible rows as the screen would.
    void paint()
    {
        QPixmap frame(view.viewport()->size());
        view.viewport()->render(&frame);
        benchmark::DoNotOptimize(frame);
    }
};

void BM_ScrollAScreenAtATime(benchmark::State& state)
{
    List list;
    QScrollBar* bar = list.view.verticalScrollBar();
    const int page = list.view.viewport()->height();
    for (auto _ : state) {
        int next = bar->value() + page;
        if (next > bar->maximum()) next = 0;
        bar->setValue(next);
        list.paint();
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_ScrollAScreenAtATime)->Unit(benchmark::kMillisecond);

void BM_ScrollAWheelStep(benchmark::State& state)
{
    List list;
    QScrollBar* bar = list.view.verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    for (auto _ : state) {
        bar->setValue(bar->value() + 3 * bar->singleStep());
        if (bar->value() >= bar->maximum()) bar->setValue(0);
        list.paint();
    }
}
BENCHMARK(BM_ScrollAWheelStep)->Unit(benchmark::kMillisecond);

// A further page of 30 arriving at the end of 10,000 rows: the rows held are
// compared, the new ones inserted.
void BM_AppendAPage(benchmark::State& state)
{
    List list;
    const QList<CallItem> held = calls(kRows);
    QList<CallItem> grown = held;
    grown.append(calls(30, kRows));
    for (auto _ : state) {
        state.PauseTiming();
        list.model.setRows(held);
        state.ResumeTiming();
        list.model.setRows(grown);
    }
}
BENCHMARK(BM_AppendAPage)->Unit(benchmark::kMicrosecond);

long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        long value = 0;
        if (key == "VmRSS:" && status >> value) return value;
    }
    return 0;
}

// The memory 10,000 rows take in the list: model, view and delegate.
void BM_MemoryOfTheRows(benchmark::State& state)
{
    long grown = 0;
    for (auto _ : state) {
        const long before = residentKb();
        auto* list = new List();
        list->paint();
        grown = residentKb() - before;
        benchmark::DoNotOptimize(list);
        delete list;
    }
    state.counters["bytes_per_row"] = static_cast<double>(grown) * 1024.0 / kRows;
}
BENCHMARK(BM_MemoryOfTheRows)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
