#include "ui/contacts/contacts_desktop_page.h"

#include "res/strings/custom_localizations_delegate.h"
#include "ui/base/desktop/desktop_content_card.h"
#include "ui/base/desktop/desktop_primary_action.h"
#include "ui/base/desktop/desktop_toolbar.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/contacts/call_contacts_page.h"
#include "ui/contacts/contact_glyphs.h"
#include "ui/contacts/new_quorvix_contact_page.h"

#include <QEvent>
#include <QVBoxLayout>

ContactsDesktopPage::ContactsDesktopPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ContactsDesktopPage"));
    const StringsBase& s = *CustomLocalizationsDelegate::stringsBase;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    newContactAction_ =
        new DesktopPrimaryAction(ContactGlyphs::personAdd(), s.newContact(), [this] { newContact(); });
    toolbar_ = new DesktopToolbar(s.contactsTab(), {newContactAction_}, WebMenuIcon::contacts, nullptr, this);
    column->addWidget(toolbar_);
    body_ = new CallContactsPage(false, [this] { newContact(); });
    column->addWidget(new DesktopContentCard(body_, this), 1);
}

void ContactsDesktopPage::newContact()
{
    NavigationUtils::push(this, new NewQuorvixContactPage());
}

void ContactsDesktopPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        const StringsBase& s = *CustomLocalizationsDelegate::stringsBase;
        toolbar_->setTitle(s.contactsTab());
        newContactAction_->setLabel(s.newContact());
    }
}
