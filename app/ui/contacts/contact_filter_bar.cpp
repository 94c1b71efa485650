#include "ui/contacts/contact_filter_bar.h"

#include "res/strings/custom_localizations_delegate.h"

ContactFilterBar::ContactFilterBar(std::function<void()> onBusiness, std::function<void()> onExtensions,
                                   ContactFilterType selected, QWidget* parent)
    : DesktopFilterBar(
          [] {
              const StringsBase& s = *CustomLocalizationsDelegate::stringsBase;
              return Options{{int(ContactFilterType::business), s.businessContacts()},
                             {int(ContactFilterType::extensions), s.extensionsFilter()}};
          },
          int(ContactFilterType::business), int(selected),
          [onBusiness = std::move(onBusiness), onExtensions = std::move(onExtensions)](int value) {
              const auto& action =
                  static_cast<ContactFilterType>(value) == ContactFilterType::business ? onBusiness : onExtensions;
              if (action) action();
          },
          parent)
{
}
