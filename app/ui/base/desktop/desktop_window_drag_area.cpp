#include "ui/base/desktop/desktop_window_drag_area.h"

#include <QMouseEvent>
#include <QWindow>

DesktopWindowDragArea::DesktopWindowDragArea(QWidget* parent) : QWidget(parent) {}

void DesktopWindowDragArea::toggleMaximized(QWidget* widget)
{
    QWidget* w = widget ? widget->window() : nullptr;
    if (!w) return;
    if (w->isMaximized()) w->showNormal();
    else w->showMaximized();
}

void DesktopWindowDragArea::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    manualMove_ = false;
    QWindow* handle = window()->windowHandle();
    if (handle && handle->startSystemMove()) return;
    // The window system cannot move it (or there is no window yet): follow
    // the pointer ourselves.
    manualMove_ = true;
    pressGlobal_ = event->globalPosition().toPoint();
    windowStart_ = window()->pos();
}

void DesktopWindowDragArea::mouseMoveEvent(QMouseEvent* event)
{
    if (manualMove_ && (event->buttons() & Qt::LeftButton)) {
        window()->move(windowStart_ + event->globalPosition().toPoint() - pressGlobal_);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void DesktopWindowDragArea::mouseReleaseEvent(QMouseEvent* event)
{
    manualMove_ = false;
    QWidget::mouseReleaseEvent(event);
}

void DesktopWindowDragArea::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    manualMove_ = false;
    toggleMaximized(this);
}
