#include "utils/startup_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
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

// Waits for the page's paint; the frame is complete (every child painted and
// the window flushed) once the event loop turns again.
class PaintWatcher : public QObject {
public:
    explicit PaintWatcher(QWidget* page) : QObject(page) { page->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !reported()) {
            reported() = true;
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                report();
                deleteLater();
            });
        }
        return false;
    }
};

} // namespace

bool StartupProbe::enabled()
{
    return !probeValue().isEmpty();
}

void StartupProbe::pageFilled(QWidget* page)
{
    if (!page || reported() || !enabled()) return;
    if (page->findChild<PaintWatcher*>(QString(), Qt::FindDirectChildrenOnly)) return;
    new PaintWatcher(page);
    page->update();
}
