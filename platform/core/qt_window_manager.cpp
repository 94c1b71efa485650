#include "platform/core/qt_window_manager.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

QtWindowManager::QtWindowManager(QWidget* window) : window_(window)
{
    if (window_) window_->installEventFilter(this);
}

QtWindowManager::~QtWindowManager()
{
    if (window_) window_->removeEventFilter(this);
}

void QtWindowManager::setMinimumSize(QSize size)
{
    if (window_) window_->setMinimumSize(size);
}

QSize QtWindowManager::minimumSize() const
{
    return window_ ? window_->minimumSize() : QSize();
}

QSize QtWindowManager::size() const
{
    return window_ ? window_->size() : QSize();
}

void QtWindowManager::setSize(QSize size)
{
    if (!window_) return;
    if (!resizable_) window_->setMaximumSize(size);
    window_->resize(size);
}

void QtWindowManager::setTitleBarHidden(bool)
{
    // Linux window managers draw the window buttons inside their own title
    // bar; removing it would remove the buttons too, so the system title
    // bar stays and the content starts right below it.
}

void QtWindowManager::setPreventClose(bool prevent)
{
    preventClose_ = prevent;
}

void QtWindowManager::setCloseListener(std::function<void()> onClose)
{
    onClose_ = std::move(onClose);
}

void QtWindowManager::setQuitShortcut(std::function<void()> onQuit)
{
    if (!window_) return;
    delete quitShortcut_;
    quitShortcut_ = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), window_);
    quitShortcut_->setContext(Qt::ApplicationShortcut);
    connect(quitShortcut_, &QShortcut::activated, this, [onQuit] { onQuit(); });
}

void QtWindowManager::minimize()
{
    if (window_) window_->showMinimized();
}

bool QtWindowManager::isMinimized() const
{
    return window_ && window_->isMinimized();
}

void QtWindowManager::restore()
{
    if (!window_) return;
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
}

void QtWindowManager::show()
{
    if (!window_) return;
    window_->setAttribute(Qt::WA_ShowWithoutActivating, false);
    window_->show();
    window_->raise();
}

void QtWindowManager::focus()
{
    if (!window_) return;
    window_->setAttribute(Qt::WA_ShowWithoutActivating, false);
    window_->activateWindow();
    window_->setFocus(Qt::ActiveWindowFocusReason);
}

void QtWindowManager::setAlwaysOnTop(bool onTop)
{
    setFlag(Qt::WindowStaysOnTopHint, onTop);
}

void QtWindowManager::setFlag(Qt::WindowType flag, bool on)
{
    if (!window_ || window_->windowFlags().testFlag(flag) == on) return;
    const bool visible = window_->isVisible();
    const bool active = window_->isActiveWindow();
    window_->setWindowFlag(flag, on);
    if (!visible) return;
    if (active) show();
    else showInactive();
}

bool QtWindowManager::isVisible() const
{
    return window_ && window_->isVisible();
}

bool QtWindowManager::isFocused() const
{
    return window_ && window_->isActiveWindow();
}

bool QtWindowManager::isMaximized() const
{
    return window_ && window_->isMaximized();
}

bool QtWindowManager::isFullScreen() const
{
    return window_ && window_->isFullScreen();
}

void QtWindowManager::maximize()
{
    if (!window_) return;
    window_->setWindowState((window_->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

void QtWindowManager::unmaximize()
{
    if (!window_) return;
    window_->setWindowState(window_->windowState() & ~Qt::WindowMaximized);
}

void QtWindowManager::hide()
{
    if (window_) window_->hide();
}

void QtWindowManager::showInactive()
{
    if (!window_) return;
    // Kept until the window is shown or focused on purpose: a flag change
    // re-shows the window and must not take the focus either.
    window_->setAttribute(Qt::WA_ShowWithoutActivating, true);
    window_->show();
    window_->raise();
}

QRect QtWindowManager::bounds() const
{
    return window_ ? window_->geometry() : QRect();
}

void QtWindowManager::setBounds(QRect bounds)
{
    if (!window_) return;
    if (!resizable_) window_->setMaximumSize(bounds.size());
    window_->setGeometry(bounds);
}

void QtWindowManager::setResizable(bool resizable)
{
    if (!window_) return;
    resizable_ = resizable;
    if (resizable) window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    else window_->setMaximumSize(window_->size());
}

void QtWindowManager::setFrameVisible(bool visible)
{
    setFlag(Qt::FramelessWindowHint, !visible);
}

QRect QtWindowManager::pointerScreenArea() const
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

bool QtWindowManager::canPlaceWindow() const
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void QtWindowManager::destroy()
{
    if (!window_) return;
    preventClose_ = false;
    QWidget* w = window_;
    w->removeEventFilter(this);
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    if (!w->close()) w->deleteLater();
}

bool QtWindowManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::Close && preventClose_) {
        event->ignore();
        if (onClose_) onClose_();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
