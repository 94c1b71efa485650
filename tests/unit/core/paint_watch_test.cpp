/*
 * Checks that a step can be scheduled to run once after a widget's next paint, and that it is
 * dropped if the widget dies first. An event filter counts paints independently, and the event
 * loop is spun so that painting and timers can proceed.
 */
#include "support/wait.h"
#include "utils/paint_watch.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts a widget's paint events (installed before the watch, so it sees a
// paint before the watch does).
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        // Returning false lets the event continue, so the widget still paints and other filters
        // still see it.
        return false;
    }
};

TEST(PaintWatch, RunsTheStepOnceAfterTheNextPaintAndNeverForAWidgetNotPainted)
{
    QWidget widget;
    widget.resize(120, 80);
    int runs = 0;
    int paintsAtRun = -1;
    auto* counter = new PaintCounter(&widget);
    PaintWatch::afterNextPaint(&widget, 0, [&] {
        ++runs;
        paintsAtRun = counter->paints;
    });
    spinFor(50);
    EXPECT_EQ(runs, 0) << "a hidden widget is not painted";

    widget.show();
    ASSERT_TRUE(waitUntil([&] { return runs > 0; }));
    EXPECT_GE(paintsAtRun, 1);
    // Forces another paint after the step has run; a watch that stayed armed would raise the run
    // count to 2.
    widget.update();
    ASSERT_TRUE(waitUntil([&] { return counter->paints > paintsAtRun; }));
    spinFor(50);
    EXPECT_EQ(runs, 1);
}

TEST(PaintWatch, AWidgetDestroyedBetweenThePaintAndTheDelayCancelsTheStep)
{
    auto widget = std::make_unique<QWidget>();
    widget->resize(120, 80);
    bool ran = false;
    auto* counter = new PaintCounter(widget.get());
    const QPointer<PaintWatch> watch = PaintWatch::afterNextPaint(widget.get(), 30, [&] { ran = true; });
    widget->show();
    ASSERT_TRUE(waitUntil([&] { return counter->paints > 0; }));
    // Destroys the widget inside the 30 ms delay. The counter is its child and goes with it, so it
    // must not be read after this.
    widget.reset();
    EXPECT_TRUE(watch.isNull());
    spinFor(100);
    EXPECT_FALSE(ran);
}

} // namespace
