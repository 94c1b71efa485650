#pragma once

#include "domain/models/contact_filter_type.h"

#include <QWidget>

#include <functional>

class DesktopFilterMenuButton;

// The contacts page's list filter: business contacts or extensions, in a
// filter menu button (business is the neutral choice).
class ContactFilterBar : public QWidget {
    Q_OBJECT
public:
    ContactFilterBar(std::function<void()> onBusiness, std::function<void()> onExtensions, ContactFilterType selected,
                     QWidget* parent = nullptr);

    ContactFilterType selected() const { return selected_; }
    // The page's selection when it changed since the last one given.
    void setSelected(ContactFilterType selected);
    DesktopFilterMenuButton* button() const { return button_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();

    std::function<void()> onBusiness_;
    std::function<void()> onExtensions_;
    ContactFilterType selected_;
    ContactFilterType given_;
    DesktopFilterMenuButton* button_ = nullptr;
};
