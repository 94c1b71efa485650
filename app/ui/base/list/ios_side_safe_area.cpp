#include "ui/base/list/ios_side_safe_area.h"

#include <QVBoxLayout>

IosSideSafeArea::IosSideSafeArea(QWidget* body, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (body) layout->addWidget(body);
}
