/*
 * Shows the form for storing a card and ties it to its bloc. Save validates the fields and hands
 * their texts to the bloc, and the answer comes back through two subscriptions: a stored card
 * empties the form and closes the page, an error appears as a snack bar. A layer fed by the
 * loading stream belongs to the page for the time in between.
 */
#include "ui/billing/new_payment_method/new_payment_method_page.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/list/loading_full_page_widget.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/base/text/tx_text.h"
#include "ui/billing/billing_check_row.h"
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

NewPaymentMethodPage::NewPaymentMethodPage(QWidget* parent)
    : QWidget(parent), StateWithBloC<NewPaymentMethodBloC>("NewPaymentMethodPageState")
{
    setObjectName(QStringLiteral("NewPaymentMethodPage"));
    QVBoxLayout* column = SheetPageParts::frame(this);
    // The frame's layout belongs to an inner widget, which is the parent for the content instead
    // of the page.
    QWidget* body = column->parentWidget();
    title_ = SheetPageParts::title(strings().newCreditCard(), false, body);
    column->addWidget(title_);
    form_ = new CardFieldsForm(body);
    column->addWidget(form_);
    column->addWidget(new DesktopHairline(1, body));
    // Given as a function rather than finished texts, so the row can fetch the strings again in
    // another language.
    useAlways_ = new BillingCheckRow(
        [] { return QStringList{strings().useAutomaticallyLine1(), strings().useAutomaticallyLine2()}; }, body);
    column->addWidget(useAlways_);
    save_ = new TXButton([this] { pressSave(); }, strings().save(), body);
    column->addSpacing(6);
    column->addWidget(save_);
    column->addStretch(1);
    // Its parent is the page and not the body, so it is no part of the column's layout.
    new LoadingFullPageWidget(bloc->isLoadingStream(), this);

    registeredSub_ = bloc->cardRegisteredStream().listen([this](bool registered) {
        // The subject starts out false, which only means that nothing has been stored yet.
        if (!registered) return;
        form_->clear();
        NavigationUtils::pop(this, true);
    });
    errorSub_ = bloc->errorMessageStream().listen([this](const std::optional<QString>& message) {
        if (message && !message->isEmpty()) showSnackBar(*message, this);
    });
}

NewPaymentMethodPage::~NewPaymentMethodPage()
{
    // Both listeners capture this, so they are cancelled before the members they use go away.
    registeredSub_.cancel();
    errorSub_.cancel();
}

void NewPaymentMethodPage::pressSave()
{
    // With invalid fields nothing is sent and the page stays open.
    if (!form_->validate()) return;
    bloc->registerNewCreditCard(form_->cardNumber()->text(), form_->cvv()->text(), form_->expiration()->text(),
                                form_->firstName()->text(), form_->lastName()->text(), form_->zipCode()->text(),
                                useAlways_->isChecked());
}

void NewPaymentMethodPage::changeEvent(QEvent* event)
{
    // Title and button hold plain texts, so they must be set again here when the language changes.
    if (event->type() == QEvent::LanguageChange) {
        title_->setText(strings().newCreditCard());
        save_->setText(strings().save());
    }
    QWidget::changeEvent(event);
}

void NewPaymentMethodPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QuorvixColorsX::colors(this).pageBackground);
}
