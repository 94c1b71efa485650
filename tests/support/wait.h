#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

// Runs the event loop until `done` holds or `timeoutMs` passes; answers done().
// The bound only keeps a broken test from hanging; it is not a speed goal.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(2);
    }
    return true;
}

// Runs the event loop for `ms` milliseconds.
inline void spinFor(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
}

// Runs every event already posted or due (zero timers included), and those
// they post in turn, until none is left: work that only the passing of time
// would start is not run. Shows that nothing more happens without waiting on
// the clock. On a slow machine a timer that repeats (a running spinner) is
// due again by the time each round ends, so the loop would never find an
// idle moment and the clock would bring what the caller means to show does
// not come: it also ends after two seconds.
inline void settle()
{
    const QDeadlineTimer deadline(2000);
    for (int round = 0; round < 10000 && !deadline.hasExpired(); ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents)) return;
    }
}
