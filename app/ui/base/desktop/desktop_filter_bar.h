#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class DesktopFilterMenuButton;

// A list's filter menu (DesktopFilterMenuButton) that keeps its own
// selection: a chosen entry becomes selected and is handed to `onChosen`; a
// selection given by the page is taken only when it changed since the last
// one given. The labels are read again after a change of language.
class DesktopFilterBar : public QWidget {
    Q_OBJECT
public:
    using Options = std::vector<std::pair<int, QString>>;

    DesktopFilterBar(std::function<Options()> options, int neutral, int selected, std::function<void(int)> onChosen,
                     QWidget* parent = nullptr);

    int selectedValue() const { return selected_; }
    void setSelectedValue(int selected);
    DesktopFilterMenuButton* button() const { return button_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();

    std::function<Options()> options_;
    int neutral_;
    int selected_;
    int given_;
    std::function<void(int)> onChosen_;
    DesktopFilterMenuButton* button_ = nullptr;
};
