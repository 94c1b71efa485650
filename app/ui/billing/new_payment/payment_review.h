#pragma once

#include "ui/billing/new_payment/payment_method_ui_model.h"

#include <QList>
#include <QPair>
#include <QString>

// The lines of the review of a new card or bank account, label and value:
// the card number and the account number as their last four digits, the
// security code never (a fixed mask).
namespace PaymentReview {

using Line = QPair<QString, QString>;
// The heading and the lines of the NEW_CARD and NEW_ACH sections; nothing
// for the other sections.
QString heading(const PaymentMethodUIModel& model);
QList<Line> lines(const PaymentMethodUIModel& model);

}  // namespace PaymentReview
