#pragma once

#include <QWidget>

// A thin line in the divider colour.
class BillingDivider : public QWidget {
    Q_OBJECT
public:
    explicit BillingDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
