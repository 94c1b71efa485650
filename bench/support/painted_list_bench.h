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
#include <ctime>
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

inline double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The median, 99th percentile, worst and mean of frame times, as counters
// named `prefix` + "_p50_ms" and so on.
inline void frameCounters(benchmark::State& state, const std::string& prefix, std::vector<double> frames)
{
    if (frames.empty()) return;
    double total = 0;
    for (double f : frames) total += f;
    std::sort(frames.begin(), frames.end());
    const auto at = [&](double q) { return frames[std::min(frames.size() - 1, static_cast<size_t>(q * frames.size()))]; };
    state.counters[prefix + "_mean_ms"] = total / static_cast<double>(frames.size());
    state.counters[prefix + "_p50_ms"] = at(0.50);
    state.counters[prefix + "_p99_ms"] = at(0.99);
    state.counters[prefix + "_max_ms"] = frames.back();
}

// The whole list from the first row to the last, a wheel step (three lines)
// a frame: each frame's time on the clock and on the thread's CPU (the
// clock's figures grow with the machine's load), and how many frames took
// longer than 16 ms on the clock.
template <class List>
void scrollEndToEnd(benchmark::State& state)
{
    List list;
    QScrollBar* bar = list.view.verticalScrollBar();
    std::vector<double> wall;
    std::vector<double> cpu;
    for (auto _ : state) {
        wall.clear();
        cpu.clear();
        bar->setValue(0);
        QElapsedTimer timer;
        while (true) {
            timer.start();
            const double cpuStart = threadCpuMs();
            paint(list.view);
            cpu.push_back(threadCpuMs() - cpuStart);
            wall.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            if (bar->value() >= bar->maximum()) break;
            bar->setValue(bar->value() + 3 * bar->singleStep());
        }
    }
    state.counters["frames"] = static_cast<double>(wall.size());
    state.counters["frames_over_16ms"] =
        static_cast<double>(std::count_if(wall.begin(), wall.end(), [](double f) { return f > 16.0; }));
    frameCounters(state, "frame", wall);
    frameCounters(state, "frame_cpu", cpu);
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
