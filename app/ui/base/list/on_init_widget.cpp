#include "ui/base/list/on_init_widget.h"

#include "ui/base/list/hide_key_board_widget.h"

#include <QVBoxLayout>

OnInitWidget::OnInitWidget(QWidget* child, const std::function<void(QWidget* context)>& onInit, QWidget* parent)
    : QWidget(parent)
{
    if (onInit) onInit(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new HideKeyBoardWidget(child, this));
}
