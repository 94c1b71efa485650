#include "domain/models/quorvix_contact.h"

#include "utils/app_utils.h"

QString QuorvixContact::displayName() const
{
    QString name = contactNameGiven.value_or(QString());
    if (contactNameFamily) name = AppUtils::capitalizeEachWord(name + QLatin1Char(' ') + *contactNameFamily);
    if (!name.isEmpty()) return name;
    if (phones.isEmpty()) return QString();
    return AppUtils::showPhoneNumberInFormat(phones.first().phoneNumber);
}
