#pragma once

#include "domain/models/invoice_model.h"
#include "ui/billing/billing_tabs/billing_list_tab.h"
#include "ui/billing/billing_tabs/paged_billing_tab.h"

// The invoices tab: a row per invoice with its pay pill (payable invoices)
// and its download button. Asks for more rows at the end of the list, and
// while its rows are too few to scroll.
class InvoiceTap : public PagedBillingTab, public BillingListTab<InvoiceModel> {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const InvoiceModel&)> download;
        std::function<void(const InvoiceModel&)> pay;
        // A further page, at the end of the list.
        std::function<void()> more;
        // Whether a further page may hold more (a short list asks for it).
        std::function<bool()> mayHaveMore;
        // Whether the invoice offers the pay pill; without it, when it is open.
        std::function<bool(const InvoiceModel&)> payable;
    };

    InvoiceTap(const Streams& streams, Actions actions, QWidget* parent = nullptr);

    void pressButton(int row, int buttonId);
    bool payable(const InvoiceModel& invoice) const;

protected:
    void rowsChanged() override { askMoreSoon(); }

private:
    Actions actions_;
};
