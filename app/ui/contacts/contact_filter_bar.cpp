#include "ui/contacts/contact_filter_bar.h"

#include "res/strings/custom_localizations_delegate.h"
#include "ui/base/desktop/desktop_filter_menu_button.h"

#include <QEvent>
#include <QHBoxLayout>

ContactFilterBar::ContactFilterBar(std::function<void()> onBusiness, std::function<void()> onExtensions,
                                   ContactFilterType selected, QWidget* parent)
    : QWidget(parent),
      onBusiness_(std::move(onBusiness)),
      onExtensions_(std::move(onExtensions)),
      selected_(selected),
      given_(selected)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    build();
}

void ContactFilterBar::build()
{
    const StringsBase& s = *CustomLocalizationsDelegate::stringsBase;
    std::vector<std::pair<int, QString>> options{{int(ContactFilterType::business), s.businessContacts()},
                                                 {int(ContactFilterType::extensions), s.extensionsFilter()}};
    auto* button = DesktopFilterMenuButton::create<int>(
        options, int(selected_), int(ContactFilterType::business),
        [this](const int& value) {
            selected_ = static_cast<ContactFilterType>(value);
            button_->setSelected(value);
            if (selected_ == ContactFilterType::business) {
                if (onBusiness_) onBusiness_();
            } else if (onExtensions_) {
                onExtensions_();
            }
        },
        this);
    if (button_) {
        layout()->replaceWidget(button_, button);
        button_->deleteLater();
    } else {
        layout()->addWidget(button);
    }
    button_ = button;
}

void ContactFilterBar::setSelected(ContactFilterType selected)
{
    if (selected != given_ && selected != selected_) {
        selected_ = selected;
        button_->setSelected(int(selected));
    }
    given_ = selected;
}

void ContactFilterBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) build();
}
