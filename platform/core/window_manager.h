#pragma once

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
    // Destroys the window; when it is the last one the program ends.
    virtual void destroy() = 0;
};
