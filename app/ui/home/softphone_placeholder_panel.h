#pragma once

#include <QWidget>

class DesktopToolbar;

// Stands in for the softphone panel beside the pages while this build has
// no dialer: the panel's column with its title and close button.
class SoftphonePlaceholderPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 320;

    explicit SoftphonePlaceholderPanel(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    DesktopToolbar* toolbar_;
};
