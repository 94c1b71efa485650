#pragma once

#include "domain/models/quorvix_contact.h"

#include <QString>

#include <optional>

// What the new and edit contact forms put into their fields and what they
// send: the texts of the four fields, the prefill of each form and the
// contact built from the fields on Save.
struct QuorvixContactForm {
    QString phone;
    QString firstName;
    QString lastName;
    QString email;

    // The new-contact form: a number in display form; a name split on runs
    // of white space into the first word and the rest joined by one blank.
    static QuorvixContactForm prefillNew(const std::optional<QString>& phoneNumber,
                                         const std::optional<QString>& name);
    // The edit form: the first phone in display form (empty when it has none
    // or it is empty), the given and family names and the e-mail.
    static QuorvixContactForm prefillEdit(const QuorvixContact& contact);

    // "+1" and the phone field's text without "-", "(", ")" and blanks.
    static QString phoneToSend(const QString& phoneField);

    // A contact without a uuid holding the names, the e-mail ("" when left
    // empty) and the one phone of the field, without a label.
    QuorvixContact newContact() const;
    // `original` with the form's names, e-mail and phone: the edited phone
    // takes the place of the first phone (keeping its label) and every other
    // phone, the uuid and the middle name stay as stored.
    QuorvixContact editedContact(const QuorvixContact& original) const;
};
