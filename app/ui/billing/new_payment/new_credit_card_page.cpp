/*
 * Collects a credit card and hands it back to whoever pushed the page. The constructor lays out
 * the card fields and the shared footer, whose two buttons lead to pressCancel() and pressNext();
 * a payment passed in fills the fields first, so one page serves both entering and editing a card.
 * Nothing is submitted from here: the result of the navigation pop carries the values away, and
 * PaymentPage passes them on to its bloc.
 */
#include "ui/billing/new_payment/new_credit_card_page.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/text/tx_text.h"
#include "ui/billing/billing_check_row.h"
#include "ui/billing/new_payment/payment_form_footer.h"
#include "ui/base/desktop/desktop_hairline.h"
#include "ui/billing/new_payment/card_fields_form.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/common/sheet_page_parts.h"

#include <QEvent>
#include <QFrame>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

}  // namespace

NewCreditCardPage::NewCreditCardPage(std::optional<InvoicePaymentModel> payment, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NewCreditCardPage"));
    QVBoxLayout* column = SheetPageParts::frame(this);
    QWidget* body = column->parentWidget();
    title_ = SheetPageParts::title(strings().newCreditCard(), false, body);
    column->addWidget(title_);

    form_ = new CardFieldsForm(body);
    column->addWidget(form_);
    column->addWidget(new DesktopHairline(1, body));

    footer_ = PaymentFormFooter::add(column, body, [this] { pressCancel(); }, [this] { pressNext(); });
    column->addStretch(1);

    if (payment) {
        form_->firstName()->setText(payment->cardFirstName);
        form_->lastName()->setText(payment->cardLastName);
        form_->cardNumber()->setText(payment->cardNumber);
        form_->cvv()->setText(payment->cardCvv);
        form_->expiration()->setText(payment->cardExpiration);
        form_->zipCode()->setText(payment->cardZipCode);
        footer_.prefill(*payment);
        // The payment came by value, so this wipes the copy held here, and it has to wait until
        // the fields and the footer have taken their values from it.
        payment->wipe();
    }
}

CardFormValues NewCreditCardPage::values() const
{
    CardFormValues v;
    v.cardNumber = form_->cardNumber()->text();
    v.cardCvv = form_->cvv()->text();
    v.cardExpiration = form_->expiration()->text();
    v.cardFirstName = form_->firstName()->text();
    v.cardLastName = form_->lastName()->text();
    v.cardZipCode = form_->zipCode()->text();
    v.persist = footer_.persist->isChecked();
    v.useAlways = footer_.useAlways->isChecked();
    return v;
}

void NewCreditCardPage::pressNext()
{
    // A form that fails its check keeps the page open and hands nothing over.
    if (!form_->validate()) return;
    NavigationUtils::pop(this, QVariant::fromValue(values()));
}

void NewCreditCardPage::pressCancel()
{
    // The text sets a deliberate Cancel apart from closing the sheet:
    // PaymentPage::editPaymentInfo() answers it by dropping the entered payment, while
    // openNewCard() ignores it because nothing has been entered yet.
    NavigationUtils::pop(this, kCancel);
}

void NewCreditCardPage::retext()
{
    title_->setText(strings().newCreditCard());
    footer_.retext();
}

void NewCreditCardPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) retext();
    QWidget::changeEvent(event);
}

void NewCreditCardPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QuorvixColorsX::colors(this).pageBackground);
}
