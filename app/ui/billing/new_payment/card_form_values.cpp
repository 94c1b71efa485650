/*
 * Passes each text of the two form structs to InvoicePaymentModel::wipeText and leaves the flags
 * alone; a text field added to a struct must join its list here.
 */
#include "ui/billing/new_payment/card_form_values.h"

#include "domain/models/invoice_payment_model.h"

void CardFormValues::wipe()
{
    for (QString* text : {&cardNumber, &cardCvv, &cardExpiration, &cardFirstName, &cardLastName, &cardZipCode})
        InvoicePaymentModel::wipeText(*text);
}

void AchFormValues::wipe()
{
    for (QString* text : {&achAccountType, &achFirstName, &achLastName, &achCompanyName, &achRouteNumber,
                          &achAccountNumber})
        InvoicePaymentModel::wipeText(*text);
}
