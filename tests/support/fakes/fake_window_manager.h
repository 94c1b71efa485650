#pragma once

#include "platform/core/window_manager.h"

#include <QString>
#include <QStringList>

// Records what the application asks of the window.
class FakeWindowManager : public WindowManager {
public:
    QStringList calls;
    QSize currentSize{1280, 800};
    QSize minSize;
    bool minimized = false;
    bool preventClose = false;
    bool destroyed = false;
    bool failOnDestroy = false;
    std::function<void()> closeListener;
    std::function<void()> quitShortcut;

    void setMinimumSize(QSize size) override { minSize = size; calls << QStringLiteral("setMinimumSize"); }
    QSize minimumSize() const override { return minSize; }
    QSize size() const override { return currentSize; }
    void setSize(QSize size) override { currentSize = size; calls << QStringLiteral("setSize"); }
    void setTitleBarHidden(bool) override { calls << QStringLiteral("setTitleBarHidden"); }
    void setPreventClose(bool prevent) override { preventClose = prevent; calls << QStringLiteral("setPreventClose"); }
    void setCloseListener(std::function<void()> onClose) override { closeListener = std::move(onClose); }
    void setQuitShortcut(std::function<void()> onQuit) override { quitShortcut = std::move(onQuit); }
    void minimize() override { minimized = true; calls << QStringLiteral("minimize"); }
    bool isMinimized() const override { return minimized; }
    void restore() override { minimized = false; calls << QStringLiteral("restore"); }
    void show() override { calls << QStringLiteral("show"); }
    void focus() override { calls << QStringLiteral("focus"); }
    void setAlwaysOnTop(bool) override { calls << QStringLiteral("setAlwaysOnTop"); }
    void destroy() override
    {
        calls << QStringLiteral("destroy");
        if (failOnDestroy) throw std::runtime_error("window already gone");
        destroyed = true;
    }

    // The user presses the window's close button.
    void pressClose()
    {
        if (preventClose && closeListener) closeListener();
    }
};
