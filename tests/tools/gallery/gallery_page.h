#pragma once

#include <QWidget>

class DesktopFilterMenuButton;
class DesktopSegmentedControl;

// One page that shows every view of the desktop kit, with buttons that open
// a normal sheet, a wide sheet and the bottom popup.
class GalleryPage : public QWidget {
    Q_OBJECT
public:
    explicit GalleryPage(QWidget* parent = nullptr);

    void openSheet(bool wide);
    void openBottomPopup();
    DesktopFilterMenuButton* filterButton() const { return filter_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildBody();

    DesktopFilterMenuButton* filter_ = nullptr;
    DesktopSegmentedControl* themeSwitch_ = nullptr;
};
