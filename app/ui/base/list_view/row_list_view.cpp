#include "ui/base/list_view/row_list_view.h"
#include "utils/plain_text.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

RowListView::RowListView(QWidget* parent) : QListView(parent)
{
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    verticalScrollBar()->setSingleStep(24);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (atScrollEnd(value, verticalScrollBar()->maximum())) emit reachedEnd();
    });
}

void RowListView::setRowDelegate(PaintedRowDelegate* delegate)
{
    delegate_ = delegate;
    setItemDelegate(delegate);
}

PaintedRowDelegate::RowState RowListView::rowState(int row) const
{
    PaintedRowDelegate::RowState state;
    state.hovered = row >= 0 && row == hoveredRow_;
    state.pressed = row >= 0 && row == pressedRow_;
    if (state.hovered) state.hoveredButton = hoveredButton_;
    if (state.pressed) state.pressedButton = pressedButton_;
    return state;
}

QRect RowListView::rowRect(int row) const
{
    if (!model() || row < 0 || row >= model()->rowCount()) return {};
    QRect rect = visualRect(model()->index(row, 0));
    rect.setWidth(std::min(rect.width(), viewport()->width() - 2 * spacing()));
    return rect;
}

QList<RowButton> RowListView::buttonsOf(int row) const
{
    if (!delegate_ || !model() || row < 0 || row >= model()->rowCount()) return {};
    return delegate_->buttons(model()->index(row, 0), rowRect(row), this);
}

std::optional<RowButton> RowListView::buttonAt(int row, const QPoint& viewportPos) const
{
    for (const RowButton& button : buttonsOf(row))
        if (button.rect.contains(viewportPos)) return button;
    return std::nullopt;
}

void RowListView::clickRow(int row)
{
    if (model() && row >= 0 && row < model()->rowCount()) emit rowClicked(row);
}

bool RowListView::clickButton(int row, int buttonId)
{
    for (const RowButton& button : buttonsOf(row)) {
        if (button.id != buttonId) continue;
        if (!button.enabled) return false;
        emit buttonClicked(row, buttonId, QRect(viewport()->mapToGlobal(button.rect.topLeft()), button.rect.size()));
        return true;
    }
    return false;
}

void RowListView::updateRow(int row)
{
    if (model() && row >= 0 && row < model()->rowCount()) viewport()->update(visualRect(model()->index(row, 0)));
}

void RowListView::track(const QPoint& viewportPos)
{
    const QModelIndex index = indexAt(viewportPos);
    const int row = index.isValid() ? index.row() : -1;
    int buttonId = -1;
    if (row >= 0) {
        if (const auto button = buttonAt(row, viewportPos)) buttonId = button->id;
    }
    if (row == hoveredRow_ && buttonId == hoveredButton_) return;
    const int before = hoveredRow_;
    hoveredRow_ = row;
    hoveredButton_ = buttonId;
    updateRow(before);
    updateRow(row);
    const bool clickable = row >= 0 && (buttonId >= 0 ? true : (delegate_ && delegate_->rowIsClickable()));
    if (buttonId >= 0) {
        const auto button = buttonAt(row, viewportPos);
        viewport()->setCursor(button && button->enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    } else {
        viewport()->setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
}

void RowListView::mouseMoveEvent(QMouseEvent* event)
{
    track(event->position().toPoint());
}

void RowListView::leaveEvent(QEvent* event)
{
    const int before = hoveredRow_;
    hoveredRow_ = hoveredButton_ = -1;
    updateRow(before);
    QListView::leaveEvent(event);
}

void RowListView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const QPoint pos = event->position().toPoint();
    track(pos);
    const QModelIndex index = indexAt(pos);
    pressedRow_ = index.isValid() ? index.row() : -1;
    pressedButton_ = -1;
    if (pressedRow_ >= 0) {
        if (const auto button = buttonAt(pressedRow_, pos)) pressedButton_ = button->id;
    }
    updateRow(pressedRow_);
}

void RowListView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const QPoint pos = event->position().toPoint();
    const int row = pressedRow_;
    const int buttonId = pressedButton_;
    pressedRow_ = pressedButton_ = -1;
    updateRow(row);
    if (row < 0) return;
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || index.row() != row) return;
    // A click counts where it began: on the same button, or on the row
    // outside its buttons.
    const auto button = buttonAt(row, pos);
    if (buttonId >= 0) {
        if (button && button->id == buttonId) clickButton(row, buttonId);
        return;
    }
    if (button) return;
    if (delegate_ && !delegate_->rowIsClickable()) return;
    emit rowClicked(row);
}

void RowListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A second click is one more press, never an edit.
    mousePressEvent(event);
}

void RowListView::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        clickRow(currentIndex().row());
        return;
    }
    QListView::keyPressEvent(event);
}

bool RowListView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const auto button = index.isValid() ? buttonAt(index.row(), help->pos()) : std::nullopt;
        if (button && !button->tooltip.isEmpty()) {
            QToolTip::showText(help->globalPos(), PlainText::toolTip(button->tooltip), viewport(), button->rect);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QListView::viewportEvent(event);
}
