#include "media/media_preload.h"

#include "media/media_module.h"
#include "utils/paint_watch.h"

#include <QTimer>

namespace {

// After the first frame the start-up still has its requests, keyring reads
// and the home shell to do on the main thread; mapping some fifty libraries
// meanwhile holds the loader's lock and competes for the same pages, so the
// load waits until that is over. A call before then loads it at once.
constexpr int kAfterPaintMs = 2000;
// A window that is never painted (hidden to the tray, no display).
constexpr int kFallbackMs = 5000;

} // namespace

void MediaPreload::afterFirstPaint(QWidget* window)
{
    if (window) PaintWatch::afterNextPaint(window, kAfterPaintMs, [] { MediaModule::preload(); });
    QTimer::singleShot(kFallbackMs, [] { MediaModule::preload(); });
}
