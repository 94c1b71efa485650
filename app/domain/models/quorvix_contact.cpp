#include "domain/models/quorvix_contact.h"

#include "utils/app_utils.h"

QString QuorvixContact::displayName() const
{
    QString name = contactNameGiven.value_or(QString());
    if (contactNameFamily) name = AppUtils::capitalizeEachWord(name + QLatin1Char(' ') + *contactNameFamily);
    // Names that are only blanks show the number instead of an empty label.
    if (!name.trimmed().isEmpty()) return name;
    if (phones.isEmpty()) return QString();
    return AppUtils::showPhoneNumberInFormat(phones.first().phoneNumber);
}
