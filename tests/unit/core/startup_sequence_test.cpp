/*
 * Checks that start-up steps run one after another, each beginning only when the previous one has
 * called its done callback. Steps write to a shared log, either at once or from a timer, and the
 * log's order is the evidence. A throwing step, steps left unset and a repeated done call must not
 * break the chain.
 */
#include "startup_sequence.h"
#include "support/wait.h"

#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A step that finishes later on the event loop, like a real asynchronous one.
StartupSequence::Step asyncStep(QStringList& log, const QString& name, int delayMs)
{
    return [&log, name, delayMs](StartupSequence::Done done) {
        log << name + QStringLiteral(":start");
        // The callback is copied into the timer's lambda because it is called after the step
        // itself has returned. The log is held by reference and must outlive the timer.
        QTimer::singleShot(delayMs, [&log, name, done] {
            log << name + QStringLiteral(":end");
            done();
        });
    };
}

StartupSequence::Step syncStep(QStringList& log, const QString& name)
{
    return [&log, name](StartupSequence::Done done) {
        log << name;
        done();
    };
}

} // namespace

TEST(StartupSequenceTest, StepsRunStrictlyInOrderEachAwaited)
{
    QStringList log;
    StartupSequence::Steps steps;
    steps.holdFirstFrame = syncStep(log, "frame");
    // The delays differ on purpose of order: started together, the 1 ms language step would end
    // before the 30 ms window step, and the log would show it.
    steps.initWindow = asyncStep(log, "window", 30);
    steps.initNotifier = asyncStep(log, "notifier", 10);
    steps.initSecureStore = asyncStep(log, "secure", 20);
    steps.initInjector = syncStep(log, "injector");
    steps.loadTheme = asyncStep(log, "theme", 5);
    steps.loadLanguage = asyncStep(log, "language", 1);
    steps.runRoot = syncStep(log, "root");
    bool finished = false;
    StartupSequence::run(steps, [&] { finished = true; });
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_EQ(log, (QStringList{"frame", "window:start", "window:end", "notifier:start", "notifier:end",
                                "secure:start", "secure:end", "injector", "theme:start", "theme:end",
                                "language:start", "language:end", "root"}));
}

TEST(StartupSequenceTest, AFailingStepDoesNotStopTheSequence)
{
    QStringList log;
    StartupSequence::Steps steps;
    // Throws without calling done, so the sequence itself has to move on. With no timers involved,
    // everything finishes inside run, and the flag is read without waiting.
    steps.initWindow = [](StartupSequence::Done) { throw std::runtime_error("no display"); };
    steps.runRoot = syncStep(log, "root");
    bool finished = false;
    StartupSequence::run(steps, [&] { finished = true; });
    EXPECT_TRUE(finished);
    EXPECT_EQ(log, QStringList{"root"});
}

TEST(StartupSequenceTest, AStepCallingDoneTwiceAdvancesOnce)
{
    QStringList log;
    StartupSequence::Steps steps;
    steps.initWindow = [](StartupSequence::Done done) {
        done();
        // The second call must be ignored; if it advanced the sequence again, a later step could
        // run twice or too early.
        done();
    };
    steps.loadTheme = syncStep(log, "theme");
    StartupSequence::run(steps);
    EXPECT_EQ(log, QStringList{"theme"});
}
