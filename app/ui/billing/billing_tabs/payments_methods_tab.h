#pragma once

#include "domain/models/payment_method_model.h"
#include "ui/billing/billing_tabs/billing_list_tab.h"

#include <QWidget>

class QMenu;
class TXButton;

// The stored payment methods: a row per method with its menu (use for the
// recurring billing or stop it; delete, after a question), and the button
// that adds a card. No paging.
class PaymentsMethodsTab : public QWidget, public BillingListTab<PaymentMethodModel> {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const QString& id)> remove;
        std::function<void(const QString& id)> doRecurrent;
        std::function<void(const QString& id)> stopRecurrent;
        // Opens the new-card page.
        std::function<void()> addCard;
    };
    // The menu's entries.
    enum class MenuEntry { recurrent = 1, remove = 2 };

    PaymentsMethodsTab(const Streams& streams, Actions actions, QWidget* parent = nullptr);

    TXButton* addButton() const { return add_; }
    QMenu* openMenu(int row, const QPoint& globalPos);
    void chooseMenuEntry(const PaymentMethodModel& method, MenuEntry entry);
    // The question asked before a method is deleted.
    void confirmDelete(const PaymentMethodModel& method);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeAddButton();

    Actions actions_;
    TXButton* add_ = nullptr;
};
