#pragma once

#include "platform/core/window_manager.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

// Records what the application asks of the window.
class FakeWindowManager : public WindowManager {
public:
    QStringList calls;
    QSize currentSize{1280, 800};
    QSize minSize;
    bool minimized = false;
    bool visible = true;
    bool focused = false;
    bool maximized = false;
    bool fullScreen = false;
    bool onTop = false;
    bool resizable = true;
    bool frameVisible = true;
    bool canPlace = true;
    QRect currentBounds{100, 100, 1280, 800};
    QRect screenArea{0, 0, 1920, 1080};
    // When set, the next call named here throws (a window service failure).
    QString failOn;
    bool preventClose = false;
    bool destroyed = false;
    bool failOnDestroy = false;
    std::function<void()> closeListener;
    std::function<void()> quitShortcut;

    void setMinimumSize(QSize size) override { minSize = size; calls << QStringLiteral("setMinimumSize"); }
    QSize minimumSize() const override { return minSize; }
    QSize size() const override { return currentSize; }
    void setSize(QSize size) override
    {
        record(QStringLiteral("setSize"));
        currentSize = size;
        currentBounds.setSize(size);
    }
    void setTitleBarHidden(bool) override { calls << QStringLiteral("setTitleBarHidden"); }
    void setPreventClose(bool prevent) override { preventClose = prevent; calls << QStringLiteral("setPreventClose"); }
    void setCloseListener(std::function<void()> onClose) override { closeListener = std::move(onClose); }
    void setQuitShortcut(std::function<void()> onQuit) override { quitShortcut = std::move(onQuit); }
    void minimize() override { record(QStringLiteral("minimize")); minimized = true; }
    bool isMinimized() const override { return minimized; }
    void restore() override { record(QStringLiteral("restore")); minimized = false; }
    void show() override { record(QStringLiteral("show")); visible = true; }
    void focus() override { record(QStringLiteral("focus")); focused = true; }
    void setAlwaysOnTop(bool on) override { record(QStringLiteral("setAlwaysOnTop")); onTop = on; }
    bool isVisible() const override { return visible; }
    bool isFocused() const override { return focused; }
    bool isMaximized() const override { return maximized; }
    bool isFullScreen() const override { return fullScreen; }
    void maximize() override { record(QStringLiteral("maximize")); maximized = true; }
    void unmaximize() override { record(QStringLiteral("unmaximize")); maximized = false; }
    void hide() override { record(QStringLiteral("hide")); visible = false; focused = false; }
    void showInactive() override { record(QStringLiteral("showInactive")); visible = true; }
    QRect bounds() const override { return currentBounds; }
    void setBounds(QRect b) override { record(QStringLiteral("setBounds")); currentBounds = b; currentSize = b.size(); }
    void setResizable(bool on) override { record(QStringLiteral("setResizable")); resizable = on; }
    void setFrameVisible(bool on) override { record(QStringLiteral("setFrameVisible")); frameVisible = on; }
    QRect pointerScreenArea() const override { return screenArea; }
    bool canPlaceWindow() const override { return canPlace; }
    void destroy() override
    {
        calls << QStringLiteral("destroy");
        if (failOnDestroy) throw std::runtime_error("window already gone");
        destroyed = true;
    }

    void record(const QString& call)
    {
        calls << call;
        if (!failOn.isEmpty() && failOn == call) {
            failOn.clear();
            throw std::runtime_error("window service failed");
        }
    }

    // The user presses the window's close button.
    void pressClose()
    {
        if (preventClose && closeListener) closeListener();
    }
};
