/*
 * Converts between contact data and the four plain texts of a form. The prefill functions format a
 * phone for display, and phoneToSend() takes that formatting away again when newContact() or
 * editedContact() builds the contact to save. Nothing is validated here, so callers check the
 * fields first.
 */
#include "ui/contacts/quorvix_contact_form.h"

#include "utils/app_utils.h"

#include <QRegularExpression>

QuorvixContactForm QuorvixContactForm::prefillNew(const std::optional<QString>& phoneNumber,
                                                  const std::optional<QString>& name)
{
    QuorvixContactForm form;
    if (phoneNumber && !phoneNumber->isEmpty()) form.phone = AppUtils::showPhoneNumberInFormat(*phoneNumber);
    // A missing name and one of blanks only both end up empty and leave the two name fields empty.
    const QString trimmed = name.value_or(QString()).trimmed();
    if (!trimmed.isEmpty()) {
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        const QStringList parts = trimmed.split(blanks, Qt::SkipEmptyParts);
        form.firstName = parts.isEmpty() ? QString() : parts.first();
        // "Ana  Maria Lopez" gives "Ana" and "Maria Lopez"; a single word leaves the last name
        // empty.
        if (parts.size() >= 2) form.lastName = parts.mid(1).join(QLatin1Char(' '));
    }
    return form;
}

QuorvixContactForm QuorvixContactForm::prefillEdit(const QuorvixContact& contact)
{
    QuorvixContactForm form;
    if (!contact.phones.isEmpty() && !contact.phones.first().phoneNumber.isEmpty())
        form.phone = AppUtils::showPhoneNumberInFormat(contact.phones.first().phoneNumber);
    form.firstName = contact.contactNameGiven.value_or(QString());
    form.lastName = contact.contactNameFamily.value_or(QString());
    form.email = contact.contactEmail.value_or(QString());
    return form;
}

QString QuorvixContactForm::phoneToSend(const QString& phoneField)
{
    QString digits = phoneField;
    // "(555) 123-4567" becomes "5551234567" and is sent as "+15551234567".
    for (const char c : {'-', '(', ')', ' '}) digits.remove(QLatin1Char(c));
    return QStringLiteral("+1") + digits;
}

QuorvixContact QuorvixContactForm::newContact() const
{
    QuorvixContact contact;
    contact.contactNameGiven = firstName;
    contact.contactNameFamily = lastName;
    contact.contactEmail = email;
    contact.phones = {PhoneNumber{std::nullopt, phoneToSend(phone)}};
    return contact;
}

QuorvixContact QuorvixContactForm::editedContact(const QuorvixContact& original) const
{
    // Starting from a copy keeps every stored value that the form has no field for.
    QuorvixContact contact = original;
    contact.contactNameGiven = firstName;
    contact.contactNameFamily = lastName;
    contact.contactEmail = email;
    const QString sent = phoneToSend(phone);
    if (contact.phones.isEmpty()) contact.phones.append(PhoneNumber{std::nullopt, sent});
    else contact.phones.first().phoneNumber = sent;
    return contact;
}
