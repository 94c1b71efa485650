#pragma once

#include "domain/models/invoice_model.h"
#include "ui/base/bloc/state_with_bloc.h"
#include "ui/billing/new_payment/payment_bloc.h"
#include "utils/rx/subscription.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;
class TXButton;
class TXText;

// Pays one invoice: its details, the payment method (a stored one, a new
// card or a new bank account, reviewed before paying) and Confirm. While a
// payment is on its way the page cannot be closed (back, Escape): its
// outcome is said here. However it is closed then, it hands back true once
// a payment may have been made: accepted, or sent without a known outcome.
// An accepted payment shows the success popup, and the page closes with
// it, whichever way the popup is closed. Confirm does nothing while a
// payment is on its way and stays off once one may have been made.
class PaymentPage : public QWidget, public StateWithBloC<PaymentBloC> {
    Q_OBJECT
public:
    explicit PaymentPage(const InvoiceModel& invoice, QWidget* parent = nullptr);
    ~PaymentPage() override;

    PaymentBloC& controller() const { return *bloc; }
    TXButton* confirmButton() const { return confirm_; }
    QWidget* methodSection() const { return section_; }

    void pressConfirm();
    // The section's buttons.
    void openNewCard();
    void openNewAch();
    void editPaymentInfo();
    // The success popup and its button.
    void showSuccess();
    void backToInvoices();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showSection(const PaymentMethodUIModel& model);
    void refreshConfirm();
    void retext();

    InvoiceModel invoice_;
    TXText* title_ = nullptr;
    TXText* detailsHeading_ = nullptr;
    TXText* numberLine_ = nullptr;
    TXText* createdLine_ = nullptr;
    TXText* totalLine_ = nullptr;
    TXText* methodHeading_ = nullptr;
    QWidget* section_ = nullptr;
    QVBoxLayout* sectionLayout_ = nullptr;
    TXButton* confirm_ = nullptr;
    QPointer<QWidget> successCard_;
    bool closing_ = false;
    Subscription sectionSub_;
    Subscription doneSub_;
    Subscription errorSub_;
    Subscription loadingSub_;
};
