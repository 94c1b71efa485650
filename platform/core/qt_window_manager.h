#pragma once

#include "platform/core/window_manager.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class QWidget;
class QShortcut;

// WindowManager over a top-level QWidget.
class QtWindowManager : public QObject, public WindowManager {
    Q_OBJECT
public:
    explicit QtWindowManager(QWidget* window);
    ~QtWindowManager() override;

    void setMinimumSize(QSize size) override;
    QSize minimumSize() const override;
    QSize size() const override;
    void setSize(QSize size) override;
    void setTitleBarHidden(bool hidden) override;
    void setPreventClose(bool prevent) override;
    void setCloseListener(std::function<void()> onClose) override;
    void setQuitShortcut(std::function<void()> onQuit) override;
    void minimize() override;
    bool isMinimized() const override;
    void restore() override;
    void show() override;
    void focus() override;
    void setAlwaysOnTop(bool onTop) override;
    bool isVisible() const override;
    bool isFocused() const override;
    bool isMaximized() const override;
    bool isFullScreen() const override;
    void maximize() override;
    void unmaximize() override;
    void hide() override;
    void showInactive() override;
    QRect bounds() const override;
    void setBounds(QRect bounds) override;
    void setResizable(bool resizable) override;
    void setFrameVisible(bool visible) override;
    QRect pointerScreenArea() const override;
    bool canPlaceWindow() const override;
    void destroy() override;

    QWidget* window() const { return window_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Changes window flags; a flag change re-creates the native window, so a
    // shown window is shown again the way it was (without taking the focus
    // when it did not have it).
    void setFlag(Qt::WindowType flag, bool on);

    QPointer<QWidget> window_;
    QPointer<QShortcut> quitShortcut_;
    bool preventClose_ = false;
    bool resizable_ = true;
    std::function<void()> onClose_;
};
