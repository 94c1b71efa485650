/*
 * Builds the edit form around one contact and ties it to its controller. The form's values go to
 * saveContact(), and the controller's streams come back as the loading state, error messages and
 * the closing of the page.
 */
#include "ui/contacts/update_quorvix_contact_page.h"

#include "res/strings/custom_localizations_delegate.h"
#include "ui/contacts/contact_form_page_wiring.h"
#include "ui/contacts/quorvix_contact_form_view.h"

#include <QVBoxLayout>

UpdateQuorvixContactPage::UpdateQuorvixContactPage(QuorvixContact contact, QWidget* parent)
    : QWidget(parent), StateWithBloC<UpdateQuorvixContactBloC>("UpdateQuorvixContactPage"), contact_(std::move(contact))
{
    setObjectName(QStringLiteral("UpdateQuorvixContactPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The title is passed as a function, so its text is looked up when the form calls it. Edits
    // are applied to contact_, which stays as it was opened, so a save repeated after an error
    // starts from the same contact.
    form_ = new QuorvixContactFormView(
        [] { return CustomLocalizationsDelegate::stringsBase->editContact(); },
        QuorvixContactForm::prefillEdit(contact_), bloc->isLoadingStream(),
        [this](const QuorvixContactForm& values) { bloc->saveContact(values.editedContact(contact_)); }, this);
    layout->addWidget(form_);
    errors_ = ContactFormPageWiring::showErrors(bloc->errorMessageStream(), this);
    saved_ = ContactFormPageWiring::closeOnSaved(bloc->savedContactStream(), this);
}

UpdateQuorvixContactPage::~UpdateQuorvixContactPage() = default;
