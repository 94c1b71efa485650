#pragma once

#include "domain/repository/billing_repository.h"
#include "ui/base/bloc/base_bloc.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/base/bloc/loading_bloc.h"

#include <memory>

// Stores a new card with the customer, without paying anything. One
// registration at a time; the card data is not kept.
class NewPaymentMethodBloC : public BaseBloC, public LoadingBloC, public ErrorHandlerBloC {
public:
    explicit NewPaymentMethodBloC(std::shared_ptr<BillingRepository> repository);

    BehaviorSubject<bool>& cardRegisteredStream() { return registered_; }

    void registerNewCreditCard(const QString& cardNumber, const QString& cvv, const QString& expiration,
                               const QString& firstName, const QString& lastName, const QString& zipCode,
                               bool useAlways);

    void dispose() override;

private:
    std::shared_ptr<BillingRepository> repository_;
    bool sending_ = false;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    BehaviorSubject<bool> registered_{false};
};
