#pragma once

#include <QWidget>

// A bordered card with rounded corners on the card background colour; its
// children are laid out on it.
class DesktopCard : public QWidget {
    Q_OBJECT
public:
    explicit DesktopCard(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
