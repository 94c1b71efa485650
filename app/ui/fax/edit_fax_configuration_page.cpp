/*
 * Lets the user edit a fax line's name and e-mail address and closes with the result. The
 * constructor builds the fields and listens to the controller; save() validates, compares with the
 * starting texts and sends a changed copy. The answer comes back through the saved stream, which
 * closes the page, or the error stream, which shows a message and leaves it open.
 */
#include "ui/fax/edit_fax_configuration_page.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/strings/strings_base.h"
#include "res/theme/quorvix_colors.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/base/input/tx_validator.h"
#include "ui/base/list/loading_full_page_widget.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/common/sheet_page_parts.h"
#include "ui/fax/fax_form_parts.h"
#include "ui/fax/fax_glyphs.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Looks the strings up at each call rather than keeping a reference, so retext() gets whatever
// stringsBase points to at that time.
const StringsBase& S()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

}  // namespace

// The starting texts are read from configuration_, which is declared before them and so already
// holds the moved value. A missing name or address becomes an empty text.
EditFaxConfigurationPage::EditFaxConfigurationPage(FaxConfiguration configuration, QWidget* parent)
    : QWidget(parent),
      StateWithBloC<EditFaxConfigurationBloC>("EditFaxConfigurationPage"),
      configuration_(std::move(configuration)),
      startName_(configuration_.faxCallerIdName.value_or(QString())),
      startEmail_(configuration_.faxEmail.value_or(QString()))
{
    setObjectName(QStringLiteral("EditFaxConfigurationPage"));
    name_ = new TextEditingController(startName_, this);
    email_ = new TextEditingController(startEmail_, this);

    QVBoxLayout* column = SheetPageParts::frame(this);
    column->setContentsMargins(30, 20, 30, 20);
    column->setSpacing(0);
    // The fields are children of the widget that holds the column, not of the page itself.
    QWidget* body = column->parentWidget();
    title_ = FaxFormParts::title(S().editFaxConfigTitle(), body);
    column->addWidget(title_);
    column->addSpacing(10);

    TXTextField::Options name;
    name.inputType = TXTextField::InputType::name;
    name.maxLength = kNameMaxLength;
    name.validator = TXValidator::required();
    name.prefixIcon = FaxFormParts::fieldIcon(FaxGlyphs::fax(), this);
    nameField_ = new TXTextField(name_, S().faxName(), name, body);
    column->addWidget(nameField_);
    column->addSpacing(30);

    TXTextField::Options mail;
    mail.inputType = TXTextField::InputType::emailAddress;
    mail.validator = TXValidator::email();
    mail.prefixIcon = FaxFormParts::fieldIcon(FaxGlyphs::mail(), this);
    emailField_ = new TXTextField(email_, S().faxEmail(), mail, body);
    column->addWidget(emailField_);
    column->addSpacing(40);

    save_ = new TXButton([this] { save(); }, S().save(), body);
    column->addWidget(save_);
    column->addStretch(1);

    // Made after the form: Qt stacks a new child above its earlier siblings, so it can cover the
    // fields while a save runs.
    saving_ = new LoadingFullPageWidget(bloc->isLoadingStream(), this, S().saving());

    QPointer<EditFaxConfigurationPage> self(this);
    savedSub_ = bloc->savedStream().listen([self](bool saved) {
        if (!self || !saved) return;
        // Closing waits for the next turn of the event loop. The controller's callback, which
        // still has to lower the loading flag, has then finished before the page is popped.
        QTimer::singleShot(0, self, [self] {
            if (self) NavigationUtils::pop(self, QVariant(true));
        });
    });
    errorSub_ = bloc->errorMessageStream().listen([self](const std::optional<QString>& message) {
        if (self && message && !message->isEmpty()) showSnackBar(*message, self);
    });
}

EditFaxConfigurationPage::~EditFaxConfigurationPage()
{
    // Ended here, before the members and the StateWithBloC base are destroyed.
    savedSub_.cancel();
    errorSub_.cancel();
}

void EditFaxConfigurationPage::save()
{
    // Both fields show their message.
    const bool nameBad = nameField_->validate().has_value();
    // Validated on a line of its own, since calling it inside the || below would skip it whenever
    // the name is bad.
    const bool emailBad = emailField_->validate().has_value();
    if (nameBad || emailBad) return;
    const QString name = name_->text();
    const QString email = email_->text();
    // Reached with valid fields only, so an unchanged line that lacks an address keeps the form
    // open instead of closing it with false.
    if (name == startName_ && email == startEmail_) {
        NavigationUtils::pop(this, QVariant(false));
        return;
    }
    // An edited copy: the line in the list changes only once the service
    // has it (the list is reloaded then).
    // The update request carries the line's name as its caller-ID name.
    FaxConfiguration edited = configuration_;
    // configuration_ itself stays unchanged, so another Save after an error builds its copy from
    // the original line again.
    edited.faxEmail = email;
    edited.faxCallerIdName = name;
    edited.faxName = name;
    bloc->updateFaxConfiguration(edited);
}

// Sets the labels and leaves the text controllers alone, so what the user has typed survives a
// change of language.
void EditFaxConfigurationPage::retext()
{
    title_->setText(S().editFaxConfigTitle());
    nameField_->setLabel(S().faxName());
    emailField_->setLabel(S().faxEmail());
    save_->setText(S().save());
}

void EditFaxConfigurationPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retext();
}

void EditFaxConfigurationPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The colour is looked up at each paint, so a changed theme shows with the next repaint.
    p.fillRect(rect(), QuorvixColorsX::colors(this).pageBackground);
}
