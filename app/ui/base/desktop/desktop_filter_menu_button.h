#pragma once

#include "ui/base/desktop/desktop_button_base.h"

#include <QPointer>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

#include <QMenu>

// A 32 x 32 filter button that opens a menu of options under it, whole
// inside the window.
// While the selected value differs from the neutral one (a filter is on) the
// button is tinted primary and carries a dot. Choosing an option reports its
// value, also when it is the selected one.
class DesktopFilterMenuButton : public DesktopButtonBase {
    Q_OBJECT
public:
    static constexpr int kSize = 32;
    static constexpr int kItemHeight = 32;
    using Option = std::pair<QVariant, QString>;

    DesktopFilterMenuButton(std::vector<Option> options, QVariant selected, QVariant neutral,
                            std::function<void(const QVariant&)> onSelected, QWidget* parent = nullptr);

    // A button over values of any type that QVariant carries.
    template <class T>
    static DesktopFilterMenuButton* create(const std::vector<std::pair<T, QString>>& options, const T& selected,
                                           const T& neutral, std::function<void(const T&)> onSelected,
                                           QWidget* parent = nullptr)
    {
        std::vector<Option> opts;
        for (const auto& [value, label] : options) opts.emplace_back(QVariant::fromValue(value), label);
        return new DesktopFilterMenuButton(
            std::move(opts), QVariant::fromValue(selected), QVariant::fromValue(neutral),
            [onSelected = std::move(onSelected)](const QVariant& v) {
                if (onSelected) onSelected(v.value<T>());
            },
            parent);
    }

    bool filterActive() const { return selected_ != neutral_; }
    QVariant selected() const { return selected_; }
    void setSelected(const QVariant& value);
    // The open menu, or null.
    QMenu* menu() const { return menu_; }
    // Opens the menu under the button, moved left (or over the button) as
    // far as needed for the whole menu to lie inside the window and its
    // screen.
    void openMenu();
    // Chooses the option at `index` as a click in the menu does.
    void choose(int index);
    const std::vector<Option>& options() const { return options_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Where a menu of `menuSize` opens (its top left, on the screen).
    QPoint menuPosition(const QSize& menuSize) const;

    std::vector<Option> options_;
    QVariant selected_;
    QVariant neutral_;
    std::function<void(const QVariant&)> onSelected_;
    QPointer<QMenu> menu_;
};
