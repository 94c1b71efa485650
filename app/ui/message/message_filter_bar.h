#pragma once

#include "domain/models/message_filter_type.h"
#include "ui/base/desktop/desktop_filter_bar.h"

#include <functional>

// The conversation list's filter menu: all, unread, pinned and the five
// channels, in a filter menu button (all is the neutral choice). Choosing an
// entry selects it and hands its value to `onChosen`.
class MessageFilterBar : public DesktopFilterBar {
    Q_OBJECT
public:
    MessageFilterBar(std::function<void(MessageFilterType)> onChosen, MessageFilterType selected,
                     QWidget* parent = nullptr);

    MessageFilterType selected() const { return static_cast<MessageFilterType>(selectedValue()); }
    // The page's selection when it changed since the last one given.
    void setSelected(MessageFilterType selected) { setSelectedValue(int(selected)); }
    // The entries in their order, with the labels given to the menu.
    static Options entries();
};
