#include "utils/plain_text.h"

QString PlainText::toolTip(const QString& text)
{
    // Qt reads a tooltip as rich text when its first line holds a tag or an
    // escaped "<"; anything with "<" or "&" is escaped, wherever it is.
    if (!text.contains(QLatin1Char('<')) && !text.contains(QLatin1Char('&'))) return text;
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    return QStringLiteral("<p style=\"white-space:pre\">") + html + QStringLiteral("</p>");
}
