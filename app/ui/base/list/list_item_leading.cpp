#include "ui/base/list/list_item_leading.h"

#include "ui/base/list/list_item_metrics.h"

#include <QGridLayout>

ListItemLeading::ListItemLeading(QWidget* child, QWidget* parent) : QWidget(parent)
{
    setFixedSize(ListItemMetrics::leadingSize, ListItemMetrics::leadingSize);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child) layout->addWidget(child, 0, 0, Qt::AlignCenter);
}
