#pragma once

#include "domain/models/payment_method_model.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

// A stored payment method on the payment page: its badge, "**** " and the
// last digits, the holder's name, the recurrent pill, and at the end a
// circle button (a check-mark circle when `chosen`) that runs `onPressed`.
class StoredMethodRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 76;

    StoredMethodRow(const PaymentMethodModel& method, bool chosen, std::function<void()> onPressed,
                    QWidget* parent = nullptr);

    const PaymentMethodModel& method() const { return method_; }
    QAbstractButton* actionButton() const { return action_; }
    QSize sizeHint() const override { return {320, kHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    PaymentMethodModel method_;
    QAbstractButton* action_;
};
