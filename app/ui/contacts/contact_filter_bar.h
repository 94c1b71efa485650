#pragma once

#include "domain/models/contact_filter_type.h"
#include "ui/base/desktop/desktop_filter_bar.h"

#include <functional>

// The contacts page's list filter: business contacts or extensions, in a
// filter menu button (business is the neutral choice).
class ContactFilterBar : public DesktopFilterBar {
    Q_OBJECT
public:
    ContactFilterBar(std::function<void()> onBusiness, std::function<void()> onExtensions, ContactFilterType selected,
                     QWidget* parent = nullptr);

    ContactFilterType selected() const { return static_cast<ContactFilterType>(selectedValue()); }
    // The page's selection when it changed since the last one given.
    void setSelected(ContactFilterType selected) { setSelectedValue(int(selected)); }
};
