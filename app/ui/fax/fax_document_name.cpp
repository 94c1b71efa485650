/*
 * Builds a file name from a fax by filtering its fields down to a few ASCII characters and adding
 * the time.
 */
#include "ui/fax/fax_document_name.h"

namespace {

// Ranges are compared directly, so digits and letters of other scripts are dropped too.
QString kept(const QString& text, bool lettersToo)
{
    QString out;
    for (const QChar c : text) {
        const bool latinLetter = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (lettersToo && (latinLetter || c == QLatin1Char('-'))))
            out.append(c);
    }
    return out;
}

}  // namespace

QString FaxDocumentName::of(const FaxModel& fax, const QDateTime& now)
{
    QString prefix = kept(fax.faxCallerIdNumber.value_or(QString()), false);
    if (prefix.isEmpty()) prefix = kept(fax.faxFileUuid.value_or(QString()), true);
    // A dash alone or at the edges says nothing.
    while (prefix.startsWith(QLatin1Char('-'))) prefix.remove(0, 1);
    while (prefix.endsWith(QLatin1Char('-'))) prefix.chop(1);
    if (prefix.isEmpty()) prefix = QStringLiteral("fax");
    // Only the prefix is cut, so the time stays whole: at most 64 + 1 + 19 = 84 characters.
    return prefix.left(64) + QLatin1Char('_') + now.toString(QStringLiteral("yyyy-MM-ddTHH-mm-ss"));
}
