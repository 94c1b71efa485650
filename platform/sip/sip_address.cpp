#include "platform/sip/sip_address.h"

#include "platform/sip/sip_message.h"

SipAddress SipAddress::parse(const QString& input)
{
    SipAddress a;
    const QString text = input.trimmed();
    qsizetype i = 0;
    QString display;
    QString displayText;
    if (text.startsWith(QLatin1Char('"'))) {
        const qsizetype end = SipMessage::skipQuoted(text, 0);
        if (end < 0) return a; // unterminated quote
        displayText = text.left(end);
        for (qsizetype k = 1; k + 1 < end; ++k) {
            if (text.at(k) == QLatin1Char('\\') && k + 2 < end) ++k;
            display += text.at(k);
        }
        i = end;
    }
    const qsizetype lt = text.indexOf(QLatin1Char('<'), i);
    QString rest;
    if (lt >= 0) {
        const qsizetype gt = text.indexOf(QLatin1Char('>'), lt);
        if (gt < 0) return a;
        const QString between = text.mid(i, lt - i).trimmed();
        if (displayText.isEmpty()) {
            // An unquoted display name: tokens and blanks only.
            if (between.contains(QLatin1Char('"')) || between.contains(QLatin1Char(';')) ||
                between.contains(QLatin1Char(',')))
                return a;
            display = displayText = between;
        } else if (!between.isEmpty()) {
            return a; // text between the quoted name and '<'
        }
        a.m_uriText = text.mid(lt + 1, gt - lt - 1).trimmed();
        rest = text.mid(gt + 1).trimmed();
    } else {
        if (!displayText.isEmpty()) return a; // a quoted name needs an address in brackets
        // addr-spec: parameters after the URI belong to the header.
        const QString spec = text.mid(i).trimmed();
        const qsizetype semi = spec.indexOf(QLatin1Char(';'));
        a.m_uriText = semi >= 0 ? spec.left(semi).trimmed() : spec;
        rest = semi >= 0 ? spec.mid(semi) : QString();
        if (a.m_uriText.contains(QLatin1Char('>')) || a.m_uriText.contains(QLatin1Char('"'))) return a;
    }
    if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(';'))) return a;
    // A quote opened in the parameters must close (";tag=\"x" is unreadable).
    for (qsizetype k = 0; k < rest.size(); ++k) {
        if (rest.at(k) != QLatin1Char('"')) continue;
        const qsizetype end = SipMessage::skipQuoted(rest, k);
        if (end < 0) return a;
        k = end - 1;
    }
    a.m_params = SipMessage::splitParameters(rest);
    a.m_displayName = display;
    a.m_displayText = displayText;
    a.m_uri = SipUri::parse(a.m_uriText);
    a.m_wellFormed = !a.m_uriText.isEmpty();
    return a;
}

QString SipAddress::nameAddr(const QString& displayName, const SipUri& uri, const QString& params)
{
    if (!uri.isValid()) return QString();
    QString name;
    for (const QChar c : displayName) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0)) continue;
        if (c == QLatin1Char('\\') || c == QLatin1Char('"')) name += QLatin1Char('\\');
        name += c;
    }
    const QString address = QLatin1Char('<') + uri.toString() + QLatin1Char('>') + params;
    return name.isEmpty() ? address : QLatin1Char('"') + name + QStringLiteral("\" ") + address;
}

QString SipAddress::param(const QString& name) const
{
    return SipMessage::parameterIn(m_params, name);
}

QString SipAddress::withoutParam(const QString& name) const
{
    QString out = m_displayText.isEmpty() ? QString() : m_displayText + QLatin1Char(' ');
    out += QLatin1Char('<') + m_uriText + QLatin1Char('>');
    for (const QString& p : m_params) {
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        if ((eq < 0 ? p : p.left(eq)).trimmed().compare(name, Qt::CaseInsensitive) == 0) continue;
        out += QLatin1Char(';') + p;
    }
    return out;
}
