#pragma once

#include "domain/models/payment_made_model.h"
#include "ui/billing/billing_tabs/billing_list_tab.h"
#include "ui/billing/billing_tabs/paged_billing_tab.h"

// The payments tab: a row per payment made with its download button. Asks
// for more rows at the end of the list, and while its rows are too few to
// scroll.
class PaymentsMadeTab : public PagedBillingTab, public BillingListTab<PaymentMadeModel> {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const PaymentMadeModel&)> download;
        // A further page, at the end of the list.
        std::function<void()> more;
        // Whether a further page may hold more (a short list asks for it).
        std::function<bool()> mayHaveMore;
    };

    PaymentsMadeTab(const Streams& streams, Actions actions, QWidget* parent = nullptr);

    void pressButton(int row, int buttonId);

protected:
    void rowsChanged() override { askMoreSoon(); }

private:
    Actions actions_;
};
