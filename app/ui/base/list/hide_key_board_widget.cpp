#include "ui/base/list/hide_key_board_widget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

HideKeyBoardWidget::HideKeyBoardWidget(QWidget* child, QWidget* parent) : QWidget(parent), child_(child)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child_) layout->addWidget(child_);
    qApp->installEventFilter(this);
}

bool HideKeyBoardWidget::contains(const QObject* object) const
{
    for (const QObject* o = object; o; o = o->parent()) {
        if (o == this) return true;
    }
    return false;
}

bool HideKeyBoardWidget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (contains(watched) && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            pressed_ = true;
            pressedIn_ = qobject_cast<QWidget*>(watched);
            pressPos_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        }
        break;
    case QEvent::MouseMove:
        if (pressed_ && (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)) {
            const QPoint pos = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            if ((pos - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
                pressed_ = false;
                QWidget* focused = QApplication::focusWidget();
                // A drag inside the field being edited selects its text.
                if (focused && contains(focused) && focused != pressedIn_) focused->clearFocus();
            }
        }
        break;
    case QEvent::MouseButtonRelease: pressed_ = false; break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}
