/*
 * Builds the shared end of the payment forms and returns plain pointers to its four widgets. The
 * widgets are children of `body`, so the struct can be copied freely but is usable only while
 * `body` lives. add() must come before prefill() and retext(), since the pointers start out null.
 */
#include "ui/billing/new_payment/payment_form_footer.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/billing/billing_check_row.h"
#include "ui/billing/new_payment/form_buttons.h"

#include <QVBoxLayout>

namespace {

const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

}  // namespace

PaymentFormFooter PaymentFormFooter::add(QVBoxLayout* column, QWidget* body, std::function<void()> pressCancel,
                                         std::function<void()> pressNext)
{
    PaymentFormFooter footer;
    // The row gets a function instead of a finished text, so it can ask for the wording again;
    // retext() therefore deals with the two buttons alone.
    footer.persist = new BillingCheckRow([] { return QStringList{strings().savePaymentMethod()}; }, body);
    column->addWidget(footer.persist);
    footer.useAlways = new BillingCheckRow(
        [] { return QStringList{strings().useAutomaticallyLine1(), strings().useAutomaticallyLine2()}; }, body);
    column->addWidget(footer.useAlways);

    footer.cancel = new TXButton(std::move(pressCancel), strings().cancel(), QuorvixColorsX::colors(body).primary,
                                 std::nullopt, body);
    FormButtons::styleCancel(footer.cancel);
    footer.next = new TXButton(std::move(pressNext), strings().next(), body);
    column->addSpacing(6);
    column->addLayout(FormButtons::row(footer.cancel, footer.next));
    return footer;
}

void PaymentFormFooter::prefill(const InvoicePaymentModel& payment) const
{
    // Const holds for the pointers only: the check rows they point to do change.
    persist->setChecked(payment.persist);
    useAlways->setChecked(payment.useAlways);
}

void PaymentFormFooter::retext() const
{
    cancel->setText(strings().cancel());
    next->setText(strings().next());
}
