#pragma once

class QWidget;

// Starts loading the media module on a worker thread shortly after the main
// window has painted its first frame, so the first call or ringtone finds it
// ready without start-up paying for it.
class MediaPreload {
public:
    static void afterFirstPaint(QWidget* window);
};
