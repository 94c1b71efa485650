#pragma once

#include "ui/base/bloc/state_with_bloc.h"
#include "ui/billing/new_payment_method/new_payment_method_bloc.h"
#include "utils/rx/subscription.h"

#include <QWidget>

class BillingCheckRow;
class CardFieldsForm;
class TXButton;
class TXText;

// Adds a card to the company's stored payment methods without paying.
// Save checks the fields and sends the card (always kept, optionally used
// for the recurring billing); the page closes with true once the service
// stored it. The fields are emptied when it goes.
class NewPaymentMethodPage : public QWidget, public StateWithBloC<NewPaymentMethodBloC> {
    Q_OBJECT
public:
    explicit NewPaymentMethodPage(QWidget* parent = nullptr);
    ~NewPaymentMethodPage() override;

    NewPaymentMethodBloC& controller() const { return *bloc; }
    CardFieldsForm* form() const { return form_; }
    BillingCheckRow* useAlwaysRow() const { return useAlways_; }
    TXButton* saveButton() const { return save_; }

    void pressSave();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CardFieldsForm* form_ = nullptr;
    TXText* title_ = nullptr;
    BillingCheckRow* useAlways_ = nullptr;
    TXButton* save_ = nullptr;
    Subscription registeredSub_;
    Subscription errorSub_;
};
