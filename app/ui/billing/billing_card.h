#pragma once

#include <QWidget>

// A rounded card on the card-background colour, with a border.
class BillingCard : public QWidget {
    Q_OBJECT
public:
    explicit BillingCard(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
