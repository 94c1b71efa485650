#include "platform/sip/sip_uri.h"

#include "platform/sip/sip_message.h"

namespace {

bool isAlnum(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

bool isHex(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// unreserved = alphanum / mark
bool isUnreserved(QChar c)
{
    return isAlnum(c) || QStringView(u"-_.!~*'()").contains(c);
}

// Every character is unreserved, one of `extra`, or part of a %HH escape.
bool allOf(QStringView text, QStringView extra)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isUnreserved(c) || extra.contains(c)) continue;
        if (c == QLatin1Char('%') && i + 2 < text.size() && isHex(text.at(i + 1)) && isHex(text.at(i + 2))) {
            i += 2;
            continue;
        }
        return false;
    }
    return true;
}

constexpr QStringView kUserExtra = u"&=+$,;?/";
constexpr QStringView kPasswordExtra = u"&=+$,";
constexpr QStringView kParamExtra = u"[]/:&+$";
constexpr QStringView kHeaderExtra = u"[]/?:+$";

// IPv4address: four decimal numbers up to 255.
bool validIpv4(QStringView text)
{
    const auto parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4) return false;
    for (const QStringView part : parts) {
        if (part.isEmpty() || part.size() > 3) return false;
        for (const QChar c : part)
            if (!c.isDigit()) return false;
        if (part.toInt() > 255) return false;
    }
    return true;
}

// IPv6address (RFC 3261 section 25.1, as RFC 4291 counts it): eight groups
// of one to four hex digits, the last two of which may be an IPv4 address,
// or fewer with one "::" standing for the missing ones.
bool validIpv6(QStringView text)
{
    const qsizetype gap = text.indexOf(u"::");
    if (gap >= 0 && text.indexOf(u"::", gap + 1) >= 0) return false;
    const auto groupsOf = [](QStringView part, bool last, int& count) {
        if (part.isEmpty()) return true;
        const auto groups = part.split(QLatin1Char(':'));
        for (qsizetype i = 0; i < groups.size(); ++i) {
            const QStringView g = groups.at(i);
            if (last && i + 1 == groups.size() && g.contains(QLatin1Char('.'))) {
                if (!validIpv4(g)) return false;
                count += 2;
                continue;
            }
            if (g.isEmpty() || g.size() > 4) return false;
            for (const QChar c : g)
                if (!isHex(c)) return false;
            ++count;
        }
        return true;
    };
    int count = 0;
    if (gap < 0) return groupsOf(text, true, count) && count == 8;
    return groupsOf(text.left(gap), false, count) && groupsOf(text.mid(gap + 2), true, count) && count <= 7;
}

bool validHost(const QString& host)
{
    if (host.isEmpty()) return false;
    if (host.startsWith(QLatin1Char('[')))
        return host.endsWith(QLatin1Char(']')) && validIpv6(QStringView(host).mid(1, host.size() - 2));
    if (host.startsWith(QLatin1Char('.')) || host.startsWith(QLatin1Char('-'))) return false;
    for (const QChar c : host)
        if (!isAlnum(c) && c != QLatin1Char('-') && c != QLatin1Char('.') && c != QLatin1Char('_')) return false;
    return true;
}

// ;name[=value] pairs, each of paramchars (or "name=value" pairs of
// header characters joined by '&').
bool validPairs(const QString& text, QChar separator, QStringView extra, bool valueRequired)
{
    for (const QString& item : text.split(separator)) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? item : item.left(eq);
        if (name.isEmpty() || !allOf(name, extra)) return false;
        if (eq < 0) {
            if (valueRequired) return false;
            continue;
        }
        if (!allOf(QStringView(item).mid(eq + 1), extra)) return false;
    }
    return true;
}

} // namespace

bool SipUri::hasControl(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0)) return true;
    }
    return false;
}

QString SipUri::escapeUser(const QString& user)
{
    QString out;
    for (const char byte : user.toUtf8()) {
        const QChar c = QLatin1Char(byte);
        if (static_cast<unsigned char>(byte) < 0x80 && (isUnreserved(c) || QStringView(u"&=+$,").contains(c)))
            out += c;
        else
            out += QStringLiteral("%%1").arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

SipUri SipUri::fromUser(const QString& user, const QString& hostPort)
{
    if (user.isEmpty() || hasControl(user) || hasControl(hostPort)) return SipUri();
    return parse(QStringLiteral("sip:") + escapeUser(user) + QLatin1Char('@') + hostPort);
}

SipUri SipUri::parse(const QString& input)
{
    SipUri u;
    const QString text = input.trimmed();
    for (const QChar c : text) {
        // Only the ASCII graphic characters of the grammar; anything else
        // (blanks, controls, quotes, brackets, non-ASCII) must be escaped.
        const char16_t v = c.unicode();
        if (v <= 0x20 || v >= 0x7f || c == QLatin1Char('"') || c == QLatin1Char('<') || c == QLatin1Char('>') ||
            c == QLatin1Char('\\') || c == QLatin1Char('`') || c == QLatin1Char('{') || c == QLatin1Char('}') ||
            c == QLatin1Char('|') || c == QLatin1Char('^') || c == QLatin1Char('#'))
            return u;
    }
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon <= 0) return u;
    u.m_scheme = text.left(colon).toLower();
    if (u.m_scheme != QLatin1String("sip") && u.m_scheme != QLatin1String("sips")) return u;
    QString rest = text.mid(colon + 1);
    // No unescaped '@' may follow the user part: the last one ends it.
    const qsizetype at = rest.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        QString userinfo = rest.left(at);
        const qsizetype pw = userinfo.indexOf(QLatin1Char(':'));
        if (pw >= 0) {
            u.m_password = userinfo.mid(pw + 1);
            userinfo = userinfo.left(pw);
            if (!allOf(u.m_password, kPasswordExtra)) return u;
        }
        if (userinfo.isEmpty() || !allOf(userinfo, kUserExtra)) return u;
        u.m_user = userinfo;
        rest = rest.mid(at + 1);
    }
    const qsizetype q = rest.indexOf(QLatin1Char('?'));
    if (q >= 0) {
        u.m_headers = rest.mid(q + 1);
        rest = rest.left(q);
        if (!validPairs(u.m_headers, QLatin1Char('&'), kHeaderExtra, true)) return u;
    }
    const qsizetype semi = rest.indexOf(QLatin1Char(';'));
    if (semi >= 0) {
        u.m_params = rest.mid(semi + 1);
        rest = rest.left(semi);
        if (!validPairs(u.m_params, QLatin1Char(';'), kParamExtra, false)) return u;
    }
    if (rest.startsWith(QLatin1Char('['))) { // IPv6 reference
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0) return u;
        u.m_host = rest.left(close + 1);
        rest = rest.mid(close + 1);
        if (rest.startsWith(QLatin1Char(':'))) {
            rest = rest.mid(1);
            if (rest.isEmpty()) return u;
        } else if (!rest.isEmpty()) {
            return u;
        }
    } else {
        const qsizetype pc = rest.indexOf(QLatin1Char(':'));
        u.m_host = pc >= 0 ? rest.left(pc) : rest;
        if (pc >= 0 && pc + 1 >= rest.size()) return u;
        rest = pc >= 0 ? rest.mid(pc + 1) : QString();
    }
    if (!rest.isEmpty()) {
        for (const QChar c : rest)
            if (!c.isDigit()) return u;
        bool ok = false;
        u.m_port = rest.toInt(&ok);
        if (!ok || u.m_port <= 0 || u.m_port > 65535) return u;
    }
    if (!validHost(u.m_host)) return u;
    u.m_valid = true;
    return u;
}

QString SipUri::hostPort() const
{
    return m_port ? m_host + QLatin1Char(':') + QString::number(m_port) : m_host;
}

QString SipUri::param(const QString& name) const
{
    return SipMessage::parameter(QLatin1Char(';') + m_params, name);
}

QString SipUri::toString() const
{
    QString s = m_scheme + QLatin1Char(':');
    if (!m_user.isEmpty()) {
        s += m_user;
        if (!m_password.isEmpty()) s += QLatin1Char(':') + m_password;
        s += QLatin1Char('@');
    }
    s += hostPort();
    if (!m_params.isEmpty()) s += QLatin1Char(';') + m_params;
    if (!m_headers.isEmpty()) s += QLatin1Char('?') + m_headers;
    return s;
}
