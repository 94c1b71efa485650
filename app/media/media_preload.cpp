#include "media/media_preload.h"

#include "media/media_module.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int kFallbackMs = 3000;

class FirstPaintWatcher : public QObject {
public:
    explicit FirstPaintWatcher(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // The frame is flushed once the event loop turns again.
            QTimer::singleShot(0, this, [this] {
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
    // A window that is never painted (hidden to the tray, no display) still
    // gets its media ready.
    QTimer::singleShot(kFallbackMs, [] { MediaModule::preload(); });
}
