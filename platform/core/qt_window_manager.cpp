#include "platform/core/qt_window_manager.h"

#include <QCloseEvent>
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
    if (window_) window_->resize(size);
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
    window_->show();
    window_->raise();
}

void QtWindowManager::focus()
{
    if (!window_) return;
    window_->activateWindow();
    window_->setFocus(Qt::ActiveWindowFocusReason);
}

void QtWindowManager::setAlwaysOnTop(bool onTop)
{
    if (!window_) return;
    const bool visible = window_->isVisible();
    window_->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible) window_->show();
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
