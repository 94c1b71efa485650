#pragma once

#include "domain/models/invoice_model.h"
#include "ui/base/bloc/state_with_bloc.h"
#include "ui/billing/new_payment/payment_bloc.h"
#include "ui/common/navigation/desktop_barrier_listener.h"
#include "utils/rx/subscription.h"

#include <QPointer>
#include <QWidget>

class LoadingFullPageWidget;
class QVBoxLayout;
class TXButton;
class TXText;

// Pays one invoice: its details, the payment method (a stored one, a new
// card or a new bank account, reviewed before paying) and Confirm. While a
// payment is on its way the page stays: asked to close then (its Cancel,
// Escape, a click on the pages dimmed around it), it says once, under its
// spinner, that the payment is being sent and that the page closes when the
// service answers, and closes with the answer, whose outcome is said over
// the window (the thanks for an accepted payment, or why it failed).
// Otherwise the outcome is said here. However it is closed, it hands back
// true once a payment may have been made: accepted, or sent without a
// known outcome. An accepted payment shows the success popup, and the page
// closes with it, whichever way the popup is closed. Confirm does nothing
// while a payment is on its way and stays off once one may have been made.
class PaymentPage : public QWidget, public StateWithBloC<PaymentBloC>, public DesktopBarrierListener {
    Q_OBJECT
public:
    explicit PaymentPage(const InvoiceModel& invoice, QWidget* parent = nullptr);
    ~PaymentPage() override;

    PaymentBloC& controller() const { return *bloc; }
    TXButton* confirmButton() const { return confirm_; }
    QWidget* methodSection() const { return section_; }
    // The layer over the page while a payment is on its way.
    LoadingFullPageWidget* sendingLayer() const { return sendingLayer_; }
    // Asked to close while its payment was on its way: it closes once the
    // service answers.
    bool closesWhenAnswered() const { return closeWhenAnswered_; }

    void pressConfirm();
    // The section's buttons.
    void openNewCard();
    void openNewAch();
    void editPaymentInfo();
    // The success popup and its button.
    void showSuccess();
    void backToInvoices();

    void barrierClicked() override;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showSection(const PaymentMethodUIModel& model);
    void refreshConfirm();
    void retext();
    // Asked to close while the payment is on its way.
    void closeWhenAnswered();
    // The answer came after the page was asked to close: it closes.
    void closeAnswered();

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
    LoadingFullPageWidget* sendingLayer_ = nullptr;
    bool closing_ = false;
    bool closeWhenAnswered_ = false;
    Subscription sectionSub_;
    Subscription doneSub_;
    Subscription errorSub_;
    Subscription loadingSub_;
};
