#pragma once

#include <QWidget>

class DesktopToolbar;

// Stands in for a top-level page that this build does not have yet: the
// page's toolbar (its entry's title and icon) over an empty content card.
class HomePlaceholderPage : public QWidget {
    Q_OBJECT
public:
    explicit HomePlaceholderPage(int slot, QWidget* parent = nullptr);

    int slot() const { return slot_; }
    DesktopToolbar* toolbar() const { return toolbar_; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int slot_;
    DesktopToolbar* toolbar_;
};
