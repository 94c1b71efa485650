#include "platform/sip/sip_uri.h"

#include "platform/sip/sip_message.h"

SipUri SipUri::parse(const QString& input)
{
    SipUri u;
    const QString text = input.trimmed();
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon <= 0) return u;
    u.m_scheme = text.left(colon).toLower();
    if (u.m_scheme != QLatin1String("sip") && u.m_scheme != QLatin1String("sips")) return u;
    QString rest = text.mid(colon + 1);
    const int q = rest.indexOf(QLatin1Char('?'));
    if (q >= 0) {
        u.m_headers = rest.mid(q + 1);
        rest = rest.left(q);
    }
    const int at = rest.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        u.m_user = rest.left(at);
        const int pw = u.m_user.indexOf(QLatin1Char(':'));
        if (pw >= 0) u.m_user = u.m_user.left(pw);
        rest = rest.mid(at + 1);
    }
    const int semi = rest.indexOf(QLatin1Char(';'));
    if (semi >= 0) {
        u.m_params = rest.mid(semi + 1);
        rest = rest.left(semi);
    }
    if (rest.startsWith(QLatin1Char('['))) { // IPv6 reference
        const int close = rest.indexOf(QLatin1Char(']'));
        if (close < 0) return u;
        u.m_host = rest.left(close + 1);
        rest = rest.mid(close + 1);
        if (rest.startsWith(QLatin1Char(':'))) rest = rest.mid(1);
        else if (!rest.isEmpty()) return u;
    } else {
        const int pc = rest.indexOf(QLatin1Char(':'));
        u.m_host = pc >= 0 ? rest.left(pc) : rest;
        rest = pc >= 0 ? rest.mid(pc + 1) : QString();
    }
    if (!rest.isEmpty()) {
        bool ok = false;
        u.m_port = rest.toInt(&ok);
        if (!ok || u.m_port <= 0 || u.m_port > 65535) return u;
    }
    if (u.m_host.isEmpty()) return u;
    for (const QChar c : u.m_host)
        if (c.isSpace() || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('"')) return u;
    u.m_valid = true;
    return u;
}

QString SipUri::param(const QString& name) const
{
    return SipMessage::parameter(QLatin1Char(';') + m_params, name);
}

QString SipUri::toString() const
{
    QString s = m_scheme + QLatin1Char(':');
    if (!m_user.isEmpty()) s += m_user + QLatin1Char('@');
    s += m_host;
    if (m_port) s += QLatin1Char(':') + QString::number(m_port);
    if (!m_params.isEmpty()) s += QLatin1Char(';') + m_params;
    if (!m_headers.isEmpty()) s += QLatin1Char('?') + m_headers;
    return s;
}
