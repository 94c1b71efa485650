#pragma once

#include "domain/models/invoice_model.h"
#include "domain/models/payment_made_model.h"
#include "ui/base/bloc/state_with_bloc.h"
#include "ui/billing/billing_bloc.h"
#include "ui/common/navigation/desktop_wide_sheet.h"
#include "utils/rx/subscription.h"

#include <QWidget>

class CallTabsBar;
class DesktopRefreshButton;
class InvoiceTap;
class PaymentsMadeTab;
class PaymentsMethodsTab;
class QStackedWidget;
class TabController;
class TXText;

// The company's bill for an administrator: the balance due in the bar (a
// figure the service gave, or words saying it cannot be loaded now; never a
// made-up zero) and the tabs Invoices, Payments and Methods. Pays an open invoice, downloads
// and opens the PDFs, adds a card, sets or stops the method of the
// recurring billing and deletes a method (after a question).
class BillingPage : public QWidget, public StateWithBloC<BillingBloC>, public DesktopWideSheet {
    Q_OBJECT
public:
    explicit BillingPage(QWidget* parent = nullptr);
    ~BillingPage() override;

    BillingBloC& controller() const { return *bloc; }
    TabController* tabController() const { return tabs_; }
    CallTabsBar* tabsBar() const { return tabsBar_; }
    InvoiceTap* invoiceTab() const { return invoiceTab_; }
    PaymentsMadeTab* paymentsTab() const { return paymentsTab_; }
    PaymentsMethodsTab* methodsTab() const { return methodsTab_; }
    QString balanceText() const;

    // The actions of the tabs.
    void payInvoice(const InvoiceModel& invoice);
    void downloadInvoice(const InvoiceModel& invoice);
    void downloadPayment(const PaymentMadeModel& payment);
    void addCard();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retext();
    void showBalance();
    void refreshCurrentTab(std::function<void()> done);

    TabController* tabs_ = nullptr;
    CallTabsBar* tabsBar_ = nullptr;
    DesktopRefreshButton* refresh_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    InvoiceTap* invoiceTab_ = nullptr;
    PaymentsMadeTab* paymentsTab_ = nullptr;
    PaymentsMethodsTab* methodsTab_ = nullptr;
    TXText* title_ = nullptr;
    TXText* balanceLabel_ = nullptr;
    TXText* balance_ = nullptr;
    // The methods are not paged.
    BehaviorSubject<bool> noMethodPaging_{false};
    Subscription balanceSub_;
    Subscription balanceFailureSub_;
    Subscription invoiceFileSub_;
    Subscription paymentFileSub_;
    Subscription errorSub_;
};
