/*
 * Takes the list into a layout without margins that fills the wrapper; a null list leaves it
 * empty.
 */
#include "res/theme/app_scrollbar.h"

#include <QAbstractScrollArea>
#include <QVBoxLayout>

AppScrollbar::AppScrollbar(QAbstractScrollArea* list, QWidget* parent) : QWidget(parent), list_(list)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (list_) layout->addWidget(list_);
}
