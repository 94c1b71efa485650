#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Runs a step a while after a widget's next paint event: with delay 0 once
// the event loop turns again, when the frame is complete (every child painted
// and the window flushed). The watcher is a child of the widget: nothing runs
// if the widget is destroyed first, and a widget that is never painted never
// runs it (a caller that must go on anyway keeps its own fallback).
class PaintWatch : public QObject {
    Q_OBJECT
public:
    // The watcher, for a caller that names it to find it again.
    static PaintWatch* afterNextPaint(QWidget* widget, int delayMs, std::function<void()> step);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PaintWatch(QWidget* widget, int delayMs, std::function<void()> step);

    int delayMs_;
    std::function<void()> step_;
};
