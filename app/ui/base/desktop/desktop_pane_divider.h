#pragma once

#include <QWidget>

// The 5-wide vertical divider between the panes of split pages: a 1-wide
// line of the border colour at 60 %.
class DesktopPaneDivider : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 5;
    explicit DesktopPaneDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
