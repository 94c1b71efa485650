#include "utils/startup_probe.h"

#include "utils/paint_watch.h"

#include <QCoreApplication>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace {

QByteArray probeValue()
{
    static const QByteArray value = qgetenv("QUORVIX_STARTUP_PROBE");
    return value;
}

bool& reported()
{
    static bool done = false;
    return done;
}

void report()
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    std::printf("quorvix-startup-probe first-filled-frame %lld\n", static_cast<long long>(ns));
    std::fflush(stdout);
    if (probeValue() != "stay") QCoreApplication::exit(0);
}

// The name of the probe's watcher on a page, so that a page is watched once.
const QString& watcherName()
{
    static const QString name = QStringLiteral("quorvixStartupProbe");
    return name;
}

} // namespace

bool StartupProbe::enabled()
{
    return !probeValue().isEmpty();
}

void StartupProbe::pageFilled(QWidget* page)
{
    if (!page || reported() || !enabled()) return;
    if (page->findChild<PaintWatch*>(watcherName(), Qt::FindDirectChildrenOnly)) return;
    // The frame of the first page painted is the one measured.
    PaintWatch* watch = PaintWatch::afterNextPaint(page, 0, [] {
        if (reported()) return;
        reported() = true;
        report();
    });
    watch->setObjectName(watcherName());
    page->update();
}
