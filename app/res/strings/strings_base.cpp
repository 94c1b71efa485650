/*
 * Reads texts from the language's table and joins some of them with a value. Every member goes
 * through text(), and the joined results are new strings of their own, while text() alone returns
 * a view of the table.
 */
#include "res/strings/strings_base.h"

QString StringsBase::text(StringKey key) const
{
    const std::u16string_view value = (*table_)[key];
    // The string borrows the characters, so the table's data must outlive it; changing the string
    // makes a copy first.
    return QString::fromRawData(reinterpret_cast<const QChar*>(value.data()), static_cast<qsizetype>(value.size()));
}

QString StringsBase::transferUses(int count) const
{
    // The singular is a whole text with its number included; 0 takes the plural form, "0 uses".
    if (count == 1) return text(StringKey::transferUsesOne);
    return QString::number(count) + text(StringKey::transferUsesSuffix);
}

QString StringsBase::providerNotConfigured(const QString& provider) const
{
    return text(StringKey::providerNotConfiguredPrefix) + provider + text(StringKey::providerNotConfiguredSuffix);
}

QString StringsBase::providerTimeout(const QString& provider) const
{
    return text(StringKey::providerTimeoutPrefix) + provider + text(StringKey::providerTimeoutSuffix);
}

QString StringsBase::callParkedAt(const QString& slot) const
{
    return text(StringKey::callParkedAtPrefix) + slot;
}

QString StringsBase::parkPosition(int position) const
{
    return text(StringKey::parkPositionPrefix) + QString::number(position);
}

QString StringsBase::inCallWith(const QString& name) const
{
    return text(StringKey::inCallWithPrefix) + name;
}
