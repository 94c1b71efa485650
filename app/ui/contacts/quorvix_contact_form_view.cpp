/*
 * Shows a contact form with four fields and hands their texts to a callback on Save. Each field
 * pairs a text controller, which holds the text and starts with the prefill, with a visible field
 * that carries the input rules. Save runs submit(), which validates the fields and calls onSave_
 * only when all of them pass. Saving itself is left to the callback, and the loading subject
 * passed in drives the layer shown meanwhile.
 */
#include "ui/contacts/quorvix_contact_form_view.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/input/digit_mask_input_formatter.h"
#include "ui/contacts/contact_glyphs.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/base/input/tx_validator.h"
#include "ui/base/list/loading_full_page_widget.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/sheet_page_parts.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

// The e-mail field's label: the same word in every language.
const QString kEmailLabel = QStringLiteral("Email");

}  // namespace

QuorvixContactFormView::QuorvixContactFormView(std::function<QString()> title, const QuorvixContactForm& prefill,
                                               BehaviorSubject<bool>& loading,
                                               std::function<void(const QuorvixContactForm&)> onSave, QWidget* parent)
    : QWidget(parent),
      titleText_(std::move(title)),
      onSave_(std::move(onSave)),
      // A prefill is shown as it is, not passed through the mask.
      phoneText_(new TextEditingController(prefill.phone, this)),
      firstNameText_(new TextEditingController(prefill.firstName, this)),
      lastNameText_(new TextEditingController(prefill.lastName, this)),
      emailText_(new TextEditingController(prefill.email, this))
{
    QVBoxLayout* column = SheetPageParts::frame(this);
    // The column belongs to a body widget inside the frame, and the fields are made children of
    // that body, not of the view.
    QWidget* body = column->parentWidget();
    title_ = SheetPageParts::title(titleText_(), false, body);
    column->addWidget(title_);

    TXTextField::Options phone;
    phone.inputType = TXTextField::InputType::phone;
    // The mask shapes what is typed, so ten digits such as 5551234567 read "(555) 123-4567".
    phone.inputFormatter = {std::make_shared<DigitMaskInputFormatter>(QStringLiteral("(###) ###-####"))};
    phone.validator = TXValidator::requiredPhone();
    phone.prefixIcon = ContactGlyphs::icon(DesktopGlyph::call(), QuorvixColorsX::colors(this).textSecondary, 18);
    phone_ = new TXTextField(phoneText_, strings().phoneNumber(), phone, body);
    column->addWidget(phone_);

    TXTextField::Options first;
    first.inputType = TXTextField::InputType::name;
    first.inputCapitalization = TXTextField::Capitalization::words;
    first.maxLength = 40;
    first.validator = TXValidator::required();
    firstName_ = new TXTextField(firstNameText_, strings().firstName(), first, body);
    column->addWidget(firstName_);

    // The last name has a length limit but no validator, so it may stay empty, unlike the first
    // name.
    TXTextField::Options last;
    last.inputType = TXTextField::InputType::name;
    last.inputCapitalization = TXTextField::Capitalization::words;
    last.maxLength = 60;
    lastName_ = new TXTextField(lastNameText_, strings().lastName(), last, body);
    column->addWidget(lastName_);

    TXTextField::Options email;
    email.inputType = TXTextField::InputType::emailAddress;
    email.validator = TXValidator::emailNotRequired();
    email_ = new TXTextField(emailText_, kEmailLabel, email, body);
    column->addWidget(email_);

    save_ = new TXButton([this] { submit(); }, strings().save(), body);
    column->addSpacing(6);
    column->addWidget(save_);
    column->addStretch(1);

    // Created last and as a child of the view itself, so it is stacked above the whole form and
    // not laid out among the fields.
    saving_ = new LoadingFullPageWidget(loading, this, strings().saving());
}

QuorvixContactForm QuorvixContactFormView::values() const
{
    return {phoneText_->text(), firstNameText_->text(), lastNameText_->text(), emailText_->text()};
}

bool QuorvixContactFormView::validate()
{
    bool valid = true;
    for (TXTextField* field : {phone_, firstName_, lastName_, email_}) {
        // A field's validate() gives a value that tests true when there is an error. The loop
        // doesn't stop at the first one, so all wrong fields show their messages together.
        if (field->validate()) valid = false;
    }
    return valid;
}

void QuorvixContactFormView::submit()
{
    // An empty callback is allowed; the fields are then validated and nothing else happens.
    if (validate() && onSave_) onSave_(values());
}

void QuorvixContactFormView::retext()
{
    // The title is asked for again through the stored function, since a fixed string would stay in
    // the old language. The e-mail label is left out because it doesn't change.
    title_->setText(titleText_());
    phone_->setLabel(strings().phoneNumber());
    firstName_->setLabel(strings().firstName());
    lastName_->setLabel(strings().lastName());
    save_->setText(strings().save());
}

void QuorvixContactFormView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retext();
}

void QuorvixContactFormView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QuorvixColorsX::colors(this).pageBackground);
}
