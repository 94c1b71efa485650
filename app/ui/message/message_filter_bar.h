#pragma once

#include "domain/models/message_filter_type.h"

#include <QWidget>

#include <functional>

class DesktopFilterMenuButton;

// The conversation list's filter menu: all, unread, pinned and the five
// channels, in a filter menu button (all is the neutral choice). Choosing an
// entry selects it and hands its value to `onChosen`.
class MessageFilterBar : public QWidget {
    Q_OBJECT
public:
    MessageFilterBar(std::function<void(MessageFilterType)> onChosen, MessageFilterType selected,
                     QWidget* parent = nullptr);

    MessageFilterType selected() const { return selected_; }
    // The page's selection when it changed since the last one given.
    void setSelected(MessageFilterType selected);
    DesktopFilterMenuButton* button() const { return button_; }
    // The entries in their order, with the labels given to the menu.
    static std::vector<std::pair<int, QString>> entries();

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();

    std::function<void(MessageFilterType)> onChosen_;
    MessageFilterType selected_;
    MessageFilterType given_;
    DesktopFilterMenuButton* button_ = nullptr;
};
