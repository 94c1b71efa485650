#include "ui/contacts/new_quorvix_contact_page.h"

#include "res/strings/custom_localizations_delegate.h"
#include "ui/contacts/contact_form_page_wiring.h"
#include "ui/contacts/quorvix_contact_form_view.h"

#include <QVBoxLayout>

NewQuorvixContactPage::NewQuorvixContactPage(std::optional<QString> phoneNumber, std::optional<QString> name,
                                             QWidget* parent)
    : QWidget(parent), StateWithBloC<NewQuorvixContactBloC>("NewQuorvixContactPage")
{
    setObjectName(QStringLiteral("NewQuorvixContactPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    form_ = new QuorvixContactFormView(
        [] { return CustomLocalizationsDelegate::stringsBase->newContact(); },
        QuorvixContactForm::prefillNew(phoneNumber, name), bloc->isLoadingStream(),
        [this](const QuorvixContactForm& values) { bloc->saveContact(values.newContact()); }, this);
    layout->addWidget(form_);
    errors_ = ContactFormPageWiring::showErrors(bloc->errorMessageStream(), this);
    saved_ = ContactFormPageWiring::closeOnSaved(bloc->savedContactStream(), this);
}

NewQuorvixContactPage::~NewQuorvixContactPage() = default;
