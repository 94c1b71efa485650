#pragma once

// What the list benchmarks share: a list screen's rows (painted rows over a
// list model, app/ui/base/list_view/) grown to 10,000, scrolled and painted
// as the screen would, a further page arriving, and the memory the rows
// take. Goals: a frame well under 16 ms, so scrolling never stalls; a page
// under a frame (the rows held are compared, only the new ones inserted);
// no widget or cached picture per row.
//
// A benchmark program describes its list as a type `List` with
//   using Row = ...;                              // the model's row value
//   static QList<Row> rows(int count, int first); // sample rows
//   ListRowsModel<Row> model; RowListView view;   // filled with kRows rows, shown
// and calls registerListBenchmarks<List>() and runListBenchmarks().

#include "access/access_manager.h"
#include "ui/base/list_view/list_rows_model.h"
#include "ui/base/list_view/row_list_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace PaintedListBench {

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
    bool canRemoveTexting() const override { return true; }
};

// Fills the model, sets the delegate and shows the view at `size`.
template <class Row>
void show(ListRowsModel<Row>& model, QList<Row> rows, RowListView& view, PaintedRowDelegate& delegate, QSize size)
{
    model.setRows(std::move(rows));
    view.setModel(&model);
    view.setRowDelegate(&delegate);
    view.resize(size);
    view.show();
    QApplication::processEvents();
}

// Paints the visible rows as the screen would.
inline void paint(RowListView& view)
{
    QPixmap frame(view.viewport()->size());
    view.viewport()->render(&frame);
    benchmark::DoNotOptimize(frame);
}

inline long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        long value = 0;
        if (key == "VmRSS:" && status >> value) return value;
    }
    return 0;
}

// The memory the rows take in the list: model, view and delegate.
template <class List>
void memoryOfTheRows(benchmark::State& state)
{
    long grown = 0;
    for (auto _ : state) {
        // Fonts, styles and glyph caches first, so only the rows are counted.
        List warm;
        paint(warm.view);
        const long before = residentKb();
        auto* list = new List();
        paint(list->view);
        grown = residentKb() - before;
        benchmark::DoNotOptimize(list);
        delete list;
    }
    state.counters["bytes_per_row"] = static_cast<double>(grown) * 1024.0 / kRows;
    state.counters["rows_MB"] = static_cast<double>(grown) / 1024.0;
}

template <class List>
void scrollAScreenAtATime(benchmark::State& state)
{
    List list;
    QScrollBar* bar = list.view.verticalScrollBar();
    const int page = list.view.viewport()->height();
    for (auto _ : state) {
        int next = bar->value() + page;
        if (next > bar->maximum()) next = 0;
        bar->setValue(next);
        paint(list.view);
    }
    state.counters["rows"] = kRows;
}

template <class List>
void scrollAWheelStep(benchmark::State& state)
{
    List list;
    QScrollBar* bar = list.view.verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    for (auto _ : state) {
        bar->setValue(bar->value() + 3 * bar->singleStep());
        if (bar->value() >= bar->maximum()) bar->setValue(0);
        paint(list.view);
    }
}

// The whole list from the first row to the last, a wheel step (three lines)
// a frame: the time of every frame, its median, 99th percentile and worst.
template <class List>
void scrollEndToEnd(benchmark::State& state)
{
    List list;
    QScrollBar* bar = list.view.verticalScrollBar();
    std::vector<double> frames;
    for (auto _ : state) {
        frames.clear();
        bar->setValue(0);
        QElapsedTimer timer;
        while (true) {
            timer.start();
            paint(list.view);
            frames.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            if (bar->value() >= bar->maximum()) break;
            bar->setValue(bar->value() + 3 * bar->singleStep());
        }
    }
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&](double q) { return sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * sorted.size()))]; };
    double total = 0;
    for (double f : frames) total += f;
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["frame_mean_ms"] = total / static_cast<double>(frames.size());
    state.counters["frame_p50_ms"] = at(0.50);
    state.counters["frame_p99_ms"] = at(0.99);
    state.counters["frame_max_ms"] = sorted.back();
    state.counters["frames_over_16ms"] =
        static_cast<double>(std::count_if(frames.begin(), frames.end(), [](double f) { return f > 16.0; }));
}

// A further page of 30 arriving at the end of the rows held.
template <class List>
void appendAPage(benchmark::State& state)
{
    List list;
    const QList<typename List::Row> held = List::rows(kRows, 0);
    QList<typename List::Row> grown = held;
    grown.append(List::rows(30, kRows));
    for (auto _ : state) {
        state.PauseTiming();
        list.model.setRows(held);
        state.ResumeTiming();
        list.model.setRows(grown);
    }
}

template <class List>
void registerListBenchmarks()
{
    // Memory first, before the other runs have grown the heap.
    benchmark::RegisterBenchmark("BM_MemoryOfTheRows", memoryOfTheRows<List>)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ScrollAScreenAtATime", scrollAScreenAtATime<List>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ScrollAWheelStep", scrollAWheelStep<List>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ScrollEndToEnd", scrollEndToEnd<List>)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_AppendAPage", appendAPage<List>)->Unit(benchmark::kMicrosecond);
}

// Runs the registered benchmarks inside a QApplication (offscreen unless
// QT_QPA_PLATFORM says otherwise).
inline int runListBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace PaintedListBench
