/*
 * Produces the text of the review step for a newly entered card or bank account, as a heading and
 * label-value pairs. Both functions branch on the model's status and read the labels from the
 * current string table on each call, so texts already handed out keep their old language until
 * they are asked for again.
 */
#include "ui/billing/new_payment/payment_review.h"

#include "res/strings/custom_localizations_delegate.h"
#include "ui/billing/new_payment/payment_fields.h"

namespace PaymentReview {

QString heading(const PaymentMethodUIModel& model)
{
    const StringsBase& s = *CustomLocalizationsDelegate::stringsBase;
    if (model.status == PaymentSectionStatus::NEW_CARD) return s.cardDetails();
    if (model.status == PaymentSectionStatus::NEW_ACH) return s.bankAccountAchDetails();
    return {};
}

QList<Line> lines(const PaymentMethodUIModel& model)
{
    const StringsBase& s = *CustomLocalizationsDelegate::stringsBase;
    const InvoicePaymentModel& p = model.payment;
    if (model.status == PaymentSectionStatus::NEW_CARD) {
        return {{s.nameLabel(), p.cardFirstName},
                {s.lastNameLabel(), p.cardLastName},
                {s.cardNumberLabel(), PaymentFields::maskedCardNumber(p.cardNumber)},
                {s.cvvLabel(), PaymentFields::maskedSecurityCode()},
                {s.expDateLabel(), p.cardExpiration},
                {s.zipCodeLabel(), p.cardZipCode}};
    }
    if (model.status == PaymentSectionStatus::NEW_ACH) {
        QList<Line> out;
        // One company name takes the place of the two personal names, so a personal account gives
        // four lines and a company account three.
        if (model.isPersonal) out << Line{s.nameLabel(), p.achFirstName} << Line{s.lastNameLabel(), p.achLastName};
        else out << Line{s.companyLabel(), p.achCompanyName};
        out << Line{s.accountNumberLabel(), PaymentFields::maskedAccountNumber(p.achAccountNumber)}
            << Line{s.routeNumberLabel(), p.achRouteNumber};
        return out;
    }
    return {};
}

}  // namespace PaymentReview
