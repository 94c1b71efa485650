#include "ui/base/desktop/desktop_filter_bar.h"

#include "ui/base/desktop/desktop_filter_menu_button.h"

#include <QEvent>
#include <QHBoxLayout>

DesktopFilterBar::DesktopFilterBar(std::function<Options()> options, int neutral, int selected,
                                   std::function<void(int)> onChosen, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      neutral_(neutral),
      selected_(selected),
      given_(selected),
      onChosen_(std::move(onChosen))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    build();
}

void DesktopFilterBar::build()
{
    auto* button = DesktopFilterMenuButton::create<int>(
        options_(), selected_, neutral_,
        [this](const int& value) {
            selected_ = value;
            button_->setSelected(value);
            if (onChosen_) onChosen_(value);
        },
        this);
    if (button_) {
        // The layout hands back the old button's item: it is ours to free.
        delete layout()->replaceWidget(button_, button);
        button_->deleteLater();
    } else {
        layout()->addWidget(button);
    }
    button_ = button;
}

void DesktopFilterBar::setSelectedValue(int selected)
{
    if (selected != given_ && selected != selected_) {
        selected_ = selected;
        button_->setSelected(selected);
    }
    given_ = selected;
}

void DesktopFilterBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) build();
}
