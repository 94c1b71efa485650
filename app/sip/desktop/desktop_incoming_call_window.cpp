#include "sip/desktop/desktop_incoming_call_window.h"
#include "domain/exceptions/app_error.h"

#include "platform/core/platform_services.h"
#include "platform/core/window_manager.h"
#include "sip/desktop/desktop_incoming_call_card.h"

#include <QDebug>

#include <exception>
#include <stdexcept>

namespace {

void log(const QString& line)
{
    qDebug().noquote() << QStringLiteral("[DesktopIncomingCallWindow] ") + line;
}

QString boundsText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

DesktopIncomingCallWindow& DesktopIncomingCallWindow::instance()
{
    static DesktopIncomingCallWindow window;
    return window;
}

DesktopIncomingCallWindow::DesktopIncomingCallWindow() : DesktopIncomingCallWindow(nullptr) {}

DesktopIncomingCallWindow::DesktopIncomingCallWindow(std::shared_ptr<WindowManager> windowManager)
    : windowManager_(std::move(windowManager))
{
    cardFactory_ = [this](const IncomingCallCardData& data, QWidget* parent) -> QWidget* {
        return new DesktopIncomingCallCard(data, [this] { accept(); }, [this] { decline(); }, parent);
    };
}

std::shared_ptr<WindowManager> DesktopIncomingCallWindow::window() const
{
    if (windowManager_) return windowManager_;
    return PlatformServices::current().windowManager;
}

void DesktopIncomingCallWindow::accept()
{
    if (onAccept_) onAccept_();
}

void DesktopIncomingCallWindow::decline()
{
    if (onDecline_) onDecline_();
}

void DesktopIncomingCallWindow::show(const QString& name, const QString& number, std::function<void()> done)
{
    enqueue([this, name, number] { enter(name, number); }, std::move(done));
}

void DesktopIncomingCallWindow::dismiss(bool expand, std::function<void()> done)
{
    enqueue([this, expand] { exit(expand); }, std::move(done));
}

void DesktopIncomingCallWindow::enqueue(std::function<void()> step, std::function<void()> done)
{
    pending_.push_back([step = std::move(step), done = std::move(done)] {
        step();
        if (done) done();
    });
    // A step that runs the event loop (a window shown again after a flag
    // change) may bring another request: it waits for its turn.
    if (running_) return;
    running_ = true;
    while (!pending_.empty()) {
        auto next = std::move(pending_.front());
        pending_.pop_front();
        next();
    }
    running_ = false;
}

void DesktopIncomingCallWindow::enter(const QString& name, const QString& number)
{
    if (isActive()) return;
    try {
        const std::shared_ptr<WindowManager> w = window();
        if (!w) throw std::runtime_error("no main window");
        if (w->isFullScreen()) return;
        if (!w->canPlaceWindow()) {
            log(QStringLiteral("the window system does not let the window place itself — the notification stands in"));
            return;
        }
        wasMinimized_ = w->isMinimized();
        wasVisible_ = w->isVisible();
        wasMaximized_ = w->isMaximized();
        savedBounds_ = w->bounds();
        card_.add(IncomingCallCardData{name, number, savedBounds_->width(), savedBounds_->height()});

        if (wasMinimized_) w->restore();
        if (wasMaximized_) w->unmaximize();
        w->setFrameVisible(false);
        w->setResizable(false);
        w->setMinimumSize(kCardSize);
        w->setSize(kCardSize);
        const QRect area = w->pointerScreenArea();
        w->setBounds(QRect(QPoint(area.right() - kCardSize.width() + 1, area.top()), kCardSize));
        w->setAlwaysOnTop(true);
        w->showInactive();
        log(QStringLiteral("compact card shown (") + boundsText(w->bounds()) + QLatin1Char(')'));
    } catch (...) {
        log(QStringLiteral("enter error: ") + AppError::current().describe());
    }
}

void DesktopIncomingCallWindow::exit(bool expand)
{
    if (!isActive()) return;
    try {
        const std::shared_ptr<WindowManager> w = window();
        if (!w) throw std::runtime_error("no main window");
        w->setAlwaysOnTop(false);
        w->setFrameVisible(true);
        w->setResizable(true);
        w->setMinimumSize(kNormalMinimumSize);
        if (savedBounds_) w->setBounds(*savedBounds_);
        card_.add(std::nullopt);
        if (expand) {
            // The window system may report the window minimised again once
            // it was shown as the card (X without a window manager does).
            if (w->isMinimized()) w->restore();
            if (wasMaximized_) w->maximize();
            w->show();
            w->focus();
        } else if (wasMinimized_) {
            w->minimize();
        } else if (!wasVisible_) {
            w->hide();
        } else if (wasMaximized_) {
            w->maximize();
        }
        log(QStringLiteral("compact card dismissed (expand=%1)").arg(expand ? QStringLiteral("true") : QStringLiteral("false")));
    } catch (...) {
        // The pages come back even when the window kept some card settings.
        card_.add(std::nullopt);
        log(QStringLiteral("exit error: ") + AppError::current().describe());
    }
}
