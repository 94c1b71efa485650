#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// Stops this whole process (every thread: the event loop, GStreamer's
// streaming threads, the ICE agent's) for `ms` milliseconds and lets it go
// on, as a machine does that is starved of the processor, swaps or pauses a
// virtual machine for a moment. A child process sends the stop and the
// continue while the event loop runs, so every thread, the loop's timers
// among them, takes up again at once. Answers the longest time in
// milliseconds the loop below was away between two of its turns: at least
// `ms` only when the stop really took (0 when no child could be made).
inline qint64 stallThisProcess(int ms)
{
    QElapsedTimer turn;
    turn.start();
    qint64 longest = 0;
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) return 0;
    if (child == 0) {
        // Only async-signal-safe calls in the child of a threaded process.
        kill(parent, SIGSTOP);
        timespec pause{ms / 1000, long(ms % 1000) * 1000000L};
        while (nanosleep(&pause, &pause) != 0) {
        }
        kill(parent, SIGCONT);
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        longest = std::max(longest, turn.restart());
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return std::max(longest, turn.elapsed());
}
