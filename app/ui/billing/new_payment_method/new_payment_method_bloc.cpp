/*
 * Sends a new card to the billing repository and reports through streams: the answer's value, an
 * error, and a loading flag raised for the length of the call.
 */
#include "ui/billing/new_payment_method/new_payment_method_bloc.h"

NewPaymentMethodBloC::NewPaymentMethodBloC(std::shared_ptr<BillingRepository> repository)
    : repository_(std::move(repository))
{
}

void NewPaymentMethodBloC::registerNewCreditCard(const QString& cardNumber, const QString& cvv,
                                                 const QString& expiration, const QString& firstName,
                                                 const QString& lastName, const QString& zipCode, bool useAlways)
{
    // A second Save while the first is on its way would store the card twice.
    if (sending_ || (registered_.hasValue() && registered_.value())) return;
    InvoicePaymentModel request;
    request.createNewCreditCard(cardNumber, cvv, expiration, firstName, lastName, zipCode, useAlways);
    // Set before the call, so that an answer given during the call itself still finds the flag to
    // clear.
    sending_ = true;
    setIsLoading(true);
    std::weak_ptr<char> alive = alive_;
    try {
        repository_->registerNewCreditCard(request, [this, alive](Result<bool> answer) {
            // The token expires with dispose() or destruction, so a late answer returns here
            // before touching the object.
            if (!alive.lock()) return;
            sending_ = false;
            if (answer.isError()) onError(answer.getError());
            else sinkAdd(registered_, answer.value());
            setIsLoading(false);
        });
    } catch (...) {
        // Clearing the flag after a throw lets the user try again.
        sending_ = false;
        onError(AppError::current());
        setIsLoading(false);
    }
}

void NewPaymentMethodBloC::dispose()
{
    alive_.reset();
    registered_.close();
    disposeLoadingBloC();
    disposeErrorHandlerBloC();
}
