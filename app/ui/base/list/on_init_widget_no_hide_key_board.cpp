#include "ui/base/list/on_init_widget_no_hide_key_board.h"

#include <QVBoxLayout>

OnInitWidgetNoHideKeyBoard::OnInitWidgetNoHideKeyBoard(QWidget* child, const std::function<void(QWidget* context)>& onInit,
                                                       QWidget* parent)
    : QWidget(parent)
{
    if (onInit) onInit(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child) layout->addWidget(child);
}
