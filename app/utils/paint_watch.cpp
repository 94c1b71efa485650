#include "utils/paint_watch.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

PaintWatch* PaintWatch::afterNextPaint(QWidget* widget, int delayMs, std::function<void()> step)
{
    return new PaintWatch(widget, delayMs, std::move(step));
}

PaintWatch::PaintWatch(QWidget* widget, int delayMs, std::function<void()> step)
    : QObject(widget), delayMs_(delayMs), step_(std::move(step))
{
    widget->installEventFilter(this);
}

bool PaintWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        QTimer::singleShot(delayMs_, this, [this] {
            // The step may destroy the widget, and this watcher with it.
            auto step = std::move(step_);
            deleteLater();
            if (step) step();
        });
    }
    return false;
}
