#pragma once

#include <QString>

// Which list the contacts page shows; the values' order is their index.
enum class ContactFilterType { extensions = 0, business = 1, device = 2 };

// "ContactFilterType." and the value's name.
inline QString toString(ContactFilterType type)
{
    switch (type) {
    case ContactFilterType::extensions: return QStringLiteral("ContactFilterType.extensions");
    case ContactFilterType::business: return QStringLiteral("ContactFilterType.business");
    case ContactFilterType::device: return QStringLiteral("ContactFilterType.device");
    }
    return QString();
}
