#include "domain/models/base_contact.h"

QString BaseContact::displayName() const
{
    if (const QuorvixContact* c = contact()) return c->displayName();
    return QStringLiteral("#");
}

namespace {
// The first character, kept whole when it is a surrogate pair.
QString firstCharacter(const QString& text)
{
    if (text.isEmpty()) return QString();
    return text.left(text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1);
}
} // namespace

QString BaseContact::fullInitials() const
{
    const QuorvixContact* c = contact();
    if (!c) return QStringLiteral("#");
    const QString given = c->contactNameGiven.value_or(QString()).trimmed();
    const QString family = c->contactNameFamily.value_or(QString()).trimmed();
    const QString initials = firstCharacter(given) + firstCharacter(family);
    if (initials.isEmpty()) return QStringLiteral("#");
    return initials.toUpper();
}

std::optional<QString> BaseContact::id() const
{
    if (const QuorvixContact* c = contact()) return c->contactUuid;
    return std::nullopt;
}
