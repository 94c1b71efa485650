#pragma once

#include <QRect>
#include <QSize>

#include <functional>

// Window management of the main window: size, title bar, close handling,
// minimise / restore / focus, always-on-top and teardown.
class WindowManager {
public:
    virtual ~WindowManager() = default;

    virtual void setMinimumSize(QSize size) = 0;
    virtual QSize minimumSize() const = 0;
    virtual QSize size() const = 0;
    virtual void setSize(QSize size) = 0;
    // Hides the system title bar; the content reaches the top edge.
    virtual void setTitleBarHidden(bool hidden) = 0;
    // While on, the close button raises the close listener instead of closing.
    virtual void setPreventClose(bool prevent) = 0;
    virtual void setCloseListener(std::function<void()> onClose) = 0;
    // A keyboard shortcut (Ctrl+Q) that works even where no tray exists.
    virtual void setQuitShortcut(std::function<void()> onQuit) = 0;
    virtual void minimize() = 0;
    virtual bool isMinimized() const = 0;
    virtual void restore() = 0;
    virtual void show() = 0;
    virtual void focus() = 0;
    virtual void setAlwaysOnTop(bool onTop) = 0;

    // State and placement, for the compact incoming-call card.
    virtual bool isVisible() const = 0;
    // The window has the keyboard focus (it is the active window).
    virtual bool isFocused() const = 0;
    virtual bool isMaximized() const = 0;
    virtual bool isFullScreen() const = 0;
    virtual void maximize() = 0;
    // Leaves the maximised state (the window keeps its normal bounds).
    virtual void unmaximize() = 0;
    virtual void hide() = 0;
    // Shows the window without taking the keyboard focus from the
    // application the user works in.
    virtual void showInactive() = 0;
    // Bounds of the frame in global coordinates.
    virtual QRect bounds() const = 0;
    virtual void setBounds(QRect bounds) = 0;
    virtual void setResizable(bool resizable) = 0;
    // Shows or hides the window's frame and title-bar buttons.
    virtual void setFrameVisible(bool visible) = 0;
    // The visible area (without panels and docks) of the display that holds
    // the mouse pointer, or of the primary display when none does.
    virtual QRect pointerScreenArea() const = 0;
    // Whether the window system lets a client place and raise its own window
    // (X11 does; Wayland does not).
    virtual bool canPlaceWindow() const = 0;
    // Destroys the window; when it is the last one the program ends.
    virtual void destroy() = 0;
};
