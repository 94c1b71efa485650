#pragma once

#include <QWidget>

class DesktopBackButton;

// The bar at the top of a page opened as a sheet or full-window: the back
// button (which reads "Cancel" inside a sheet) on the bar background colour.
class DesktopPageBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 52;

    explicit DesktopPageBar(QWidget* parent = nullptr);

    DesktopBackButton* backButton() const { return back_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DesktopBackButton* back_;
};
