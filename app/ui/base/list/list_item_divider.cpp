#include "ui/base/list/list_item_divider.h"

#include "res/theme/quorvix_colors_x.h"

#include <QPainter>

ListItemDivider::ListItemDivider(int leftInset, int top, QWidget* parent) : QWidget(parent), leftInset_(leftInset), top_(top)
{
    setFixedHeight(top_ + 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ListItemDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRectF(leftInset_, top_, std::max(0, width() - leftInset_ - rightInset), 0.5), QuorvixColorsX::colors(this).divider);
}
