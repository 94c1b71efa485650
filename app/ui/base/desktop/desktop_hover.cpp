#include "ui/base/desktop/desktop_hover.h"

#include <QVBoxLayout>

DesktopHover::DesktopHover(Builder builder, QWidget* parent) : QWidget(parent), builder_(std::move(builder))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void DesktopHover::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (hovered_) return;
    hovered_ = true;
    rebuild();
}

void DesktopHover::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (!hovered_) return;
    hovered_ = false;
    rebuild();
}

void DesktopHover::rebuild()
{
    QWidget* next = builder_ ? builder_(this, hovered_) : nullptr;
    if (child_) {
        layout()->removeWidget(child_);
        child_->hide();
        child_->deleteLater();
    }
    child_ = next;
    if (next) layout()->addWidget(next);
}
