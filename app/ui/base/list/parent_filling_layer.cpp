#include "ui/base/list/parent_filling_layer.h"

#include <QEvent>

ParentFillingLayer::ParentFillingLayer(QWidget* parent) : QWidget(parent)
{
    if (parent) parent->installEventFilter(this);
    fill();
}

void ParentFillingLayer::fill()
{
    if (QWidget* parent = parentWidget()) {
        setGeometry(parent->rect());
        raise();
    }
}

void ParentFillingLayer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    fill();
}

bool ParentFillingLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) fill();
    return QWidget::eventFilter(watched, event);
}
