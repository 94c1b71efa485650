#include "media/media_preload.h"

#include "media/media_module.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

// After the first frame the start-up still has its requests, keyring reads
// and the home shell to do on the main thread; mapping some fifty libraries
// meanwhile holds the loader's lock and competes for the same pages, so the
// load waits until that is over. A call before then loads it at once.
constexpr int kAfterPaintMs = 2000;
// A window that is never painted (hidden to the tray, no display).
constexpr int kFallbackMs = 5000;

class FirstPaintWatcher : public QObject {
public:
    explicit FirstPaintWatcher(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(kAfterPaintMs, this, [this] {
                MediaModule::preload();
                deleteLater();
            });
        }
        return false;
    }
};

} // namespace

void MediaPreload::afterFirstPaint(QWidget* window)
{
    if (window) new FirstPaintWatcher(window);
    QTimer::singleShot(kFallbackMs, [] { MediaModule::preload(); });
}
