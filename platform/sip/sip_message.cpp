#include "platform/sip/sip_message.h"

#include "platform/sip/sip_address.h"

#include <QHash>

namespace {

const QHash<QString, QString>& canonicalNames()
{
    static const QHash<QString, QString> names = [] {
        const char* const list[] = {
            "Accept", "Accept-Encoding", "Accept-Language", "Alert-Info", "Allow", "Allow-Events",
            "Authentication-Info", "Authorization", "Call-ID", "Call-Info", "Contact",
            "Content-Disposition", "Content-Encoding", "Content-Language", "Content-Length",
            "Content-Type", "CSeq", "Date", "Error-Info", "Event", "Expires", "From", "In-Reply-To",
            "Max-Forwards", "Min-Expires", "Min-SE", "MIME-Version", "Organization", "Priority",
            "Proxy-Authenticate", "Proxy-Authorization", "Proxy-Require", "Reason", "Record-Route",
            "Refer-To", "Referred-By", "Reply-To", "Require", "Retry-After", "Route", "RSeq", "RAck",
            "Server", "Session-Expires", "Subject", "Subscription-State", "Supported", "Timestamp", "To",
            "Unsupported", "User-Agent", "Via", "Warning", "WWW-Authenticate", "P-Asserted-Identity",
            "Remote-Party-ID", "X-DND"};
        QHash<QString, QString> h;
        for (const char* n : list) h.insert(QString::fromLatin1(n).toLower(), QString::fromLatin1(n));
        // Compact forms (RFC 3261 section 7.3.3 and the event/refer RFCs).
        const char* const compact[][2] = {
            {"i", "Call-ID"}, {"m", "Contact"}, {"e", "Content-Encoding"}, {"l", "Content-Length"},
            {"c", "Content-Type"}, {"f", "From"}, {"s", "Subject"}, {"k", "Supported"}, {"t", "To"},
            {"v", "Via"}, {"o", "Event"}, {"r", "Refer-To"}, {"b", "Referred-By"}, {"u", "Allow-Events"},
            {"x", "Session-Expires"}};
        for (const auto& c : compact) h.insert(QString::fromLatin1(c[0]), QString::fromLatin1(c[1]));
        return h;
    }();
    return names;
}

} // namespace

SipMessage SipMessage::request(const QString& method, const QString& uri)
{
    SipMessage m;
    m.m_method = method;
    m.m_requestUri = uri;
    return m;
}

SipMessage SipMessage::response(int statusCode, const QString& reason)
{
    SipMessage m;
    m.m_statusCode = statusCode;
    m.m_reason = reason;
    return m;
}

QString SipMessage::canonicalName(const QString& name)
{
    const QString lower = name.trimmed().toLower();
    auto it = canonicalNames().constFind(lower);
    if (it != canonicalNames().constEnd()) return *it;
    // Unknown header: capitalise each dash-separated word.
    QString out = lower;
    bool up = true;
    for (QChar& ch : out) {
        if (up) ch = ch.toUpper();
        up = (ch == QLatin1Char('-'));
    }
    return out;
}

bool SipMessage::isListHeader(const QString& n)
{
    static const QStringList lists = {
        QStringLiteral("Via"), QStringLiteral("Contact"), QStringLiteral("Route"),
        QStringLiteral("Record-Route"), QStringLiteral("Allow"), QStringLiteral("Supported"),
        QStringLiteral("Require"), QStringLiteral("Proxy-Require"), QStringLiteral("Unsupported"),
        QStringLiteral("Accept"), QStringLiteral("Accept-Encoding"), QStringLiteral("Accept-Language"),
        QStringLiteral("Allow-Events"), QStringLiteral("Content-Encoding")};
    return lists.contains(n);
}

QStringList SipMessage::splitList(const QString& value)
{
    QStringList out;
    QString cur;
    bool quoted = false;
    int angle = 0;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (quoted) {
            cur += c;
            if (c == QLatin1Char('\\') && i + 1 < value.size()) cur += value.at(++i);
            else if (c == QLatin1Char('"')) quoted = false;
            continue;
        }
        if (c == QLatin1Char('"')) quoted = true;
        else if (c == QLatin1Char('<')) ++angle;
        else if (c == QLatin1Char('>') && angle > 0) --angle;
        else if (c == QLatin1Char(',') && angle == 0) {
            if (!cur.trimmed().isEmpty()) out << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (!cur.trimmed().isEmpty()) out << cur.trimmed();
    return out;
}

qsizetype SipMessage::skipQuoted(QStringView text, qsizetype i)
{
    // text[i] is the opening quote; a backslash takes the next character as it is.
    for (++i; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('"')) return i + 1;
    }
    return -1;
}

QStringList SipMessage::splitParameters(const QString& text)
{
    // ";a=1;b="x;y";c" → a=1, b="x;y", c; ends at a ',' outside quotes
    // (the next value of a list header).
    QStringList out;
    QString current;
    bool started = false;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            const qsizetype end = skipQuoted(text, i);
            if (end < 0) {
                current += QStringView(text).mid(i);
                break;
            }
            current += QStringView(text).mid(i, end - i);
            i = end;
            continue;
        }
        if (c == QLatin1Char(',')) break;
        if (c == QLatin1Char(';')) {
            if (started && !current.trimmed().isEmpty()) out << current.trimmed();
            current.clear();
            started = true;
        } else if (started) {
            current += c;
        }
        ++i;
    }
    if (started && !current.trimmed().isEmpty()) out << current.trimmed();
    return out;
}

QString SipMessage::parameterIn(const QStringList& params, const QString& name)
{
    for (const QString& param : params) {
        const qsizetype eq = param.indexOf(QLatin1Char('='));
        const QString pname = (eq < 0 ? param : param.left(eq)).trimmed();
        if (pname.compare(name, Qt::CaseInsensitive) != 0) continue;
        if (eq < 0) return QString(QLatin1String(""));
        const QString v = param.mid(eq + 1).trimmed();
        if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && skipQuoted(v, 0) == v.size()) {
            QString plain;
            for (qsizetype i = 1; i + 1 < v.size(); ++i) {
                if (v.at(i) == QLatin1Char('\\') && i + 2 < v.size()) ++i;
                plain += v.at(i);
            }
            return plain;
        }
        return v;
    }
    return QString();
}

QString SipMessage::parameter(const QString& headerValue, const QString& name)
{
    // The parameters follow the address when it is in angle brackets, else
    // they start at the first ';' outside quotes.
    qsizetype i = 0;
    while (i < headerValue.size()) {
        const QChar c = headerValue.at(i);
        if (c == QLatin1Char('"')) {
            i = skipQuoted(headerValue, i);
            if (i < 0) return QString();
            continue;
        }
        if (c == QLatin1Char('<')) {
            const qsizetype gt = headerValue.indexOf(QLatin1Char('>'), i);
            if (gt < 0) return QString();
            i = gt + 1;
            break;
        }
        if (c == QLatin1Char(';') || c == QLatin1Char(',')) break;
        ++i;
    }
    return parameterIn(splitParameters(headerValue.mid(i)), name);
}

bool SipMessage::hasHeader(const QString& name) const
{
    const QString n = canonicalName(name);
    for (const Header& h : m_headers)
        if (h.name == n) return true;
    return false;
}

QString SipMessage::header(const QString& name) const
{
    const QStringList v = headerValues(name);
    return v.isEmpty() ? QString() : v.first();
}

QStringList SipMessage::headerValues(const QString& name) const
{
    const QString n = canonicalName(name);
    const bool list = isListHeader(n);
    QStringList out;
    for (const Header& h : m_headers) {
        if (h.name != n) continue;
        if (list) out += splitList(h.value);
        else out << h.value;
    }
    return out;
}

void SipMessage::addHeader(const QString& name, const QString& value)
{
    m_headers.append({canonicalName(name), value});
}

void SipMessage::prependHeader(const QString& name, const QString& value)
{
    m_headers.prepend({canonicalName(name), value});
}

void SipMessage::setHeader(const QString& name, const QString& value)
{
    const QString n = canonicalName(name);
    for (int i = 0; i < m_headers.size(); ++i) {
        if (m_headers[i].name == n) {
            m_headers[i].value = value;
            for (int j = m_headers.size() - 1; j > i; --j)
                if (m_headers[j].name == n) m_headers.removeAt(j);
            return;
        }
    }
    m_headers.append({n, value});
}

void SipMessage::removeHeader(const QString& name)
{
    const QString n = canonicalName(name);
    m_headers.removeIf([&](const Header& h) { return h.name == n; });
}

void SipMessage::removeFirstValue(const QString& name)
{
    const QString n = canonicalName(name);
    for (int i = 0; i < m_headers.size(); ++i) {
        if (m_headers[i].name != n) continue;
        QStringList values = splitList(m_headers[i].value);
        if (values.size() <= 1) m_headers.removeAt(i);
        else {
            values.removeFirst();
            m_headers[i].value = values.join(QStringLiteral(", "));
        }
        return;
    }
}

void SipMessage::setBody(const QByteArray& body, const QString& contentType)
{
    m_body = body;
    if (!contentType.isEmpty()) setHeader(QStringLiteral("Content-Type"), contentType);
    else if (body.isEmpty()) removeHeader(QStringLiteral("Content-Type"));
}

quint32 SipMessage::cseq() const
{
    return header(QStringLiteral("CSeq")).simplified().section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty).toUInt();
}

QString SipMessage::cseqMethod() const
{
    return header(QStringLiteral("CSeq")).simplified().section(QLatin1Char(' '), 1, 1, QString::SectionSkipEmpty);
}

QString SipMessage::fromTag() const
{
    return SipAddress::parse(header(QStringLiteral("From"))).param(QStringLiteral("tag"));
}

QString SipMessage::toTag() const
{
    return SipAddress::parse(header(QStringLiteral("To"))).param(QStringLiteral("tag"));
}

QString SipMessage::topViaBranch() const
{
    return parameter(header(QStringLiteral("Via")), QStringLiteral("branch"));
}

QByteArray SipMessage::serialise() const
{
    QByteArray out;
    out.reserve(512 + m_body.size());
    if (isRequest())
        out += m_method.toUtf8() + ' ' + m_requestUri.toUtf8() + " SIP/2.0\r\n";
    else
        out += "SIP/2.0 " + QByteArray::number(m_statusCode) + ' ' + m_reason.toUtf8() + "\r\n";
    for (const Header& h : m_headers) {
        if (h.name == QLatin1String("Content-Length")) continue;
        out += h.name.toUtf8() + ": " + h.value.toUtf8() + "\r\n";
    }
    out += "Content-Length: " + QByteArray::number(m_body.size()) + "\r\n\r\n";
    out += m_body;
    return out;
}

QString SipMessage::wireError() const
{
    // Nothing we send may carry a line break or another control character
    // in its start line or header fields: it would end the field (or the
    // message) and let outside text become fields of its own.
    const auto bad = [](const QString& text) {
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if ((u < 0x20 && u != u'\t') || u == 0x7f) return true;
        }
        return false;
    };
    if (isRequest()) {
        if (m_method.isEmpty() || bad(m_method) || m_method.contains(QLatin1Char(' ')))
            return QStringLiteral("malformed method");
        if (m_requestUri.isEmpty() || bad(m_requestUri) || m_requestUri.contains(QLatin1Char(' ')))
            return QStringLiteral("malformed Request-URI");
    } else if (bad(m_reason)) {
        return QStringLiteral("malformed reason phrase");
    }
    for (const Header& h : m_headers) {
        if (h.name.isEmpty() || bad(h.name) || h.name.contains(QLatin1Char(' ')) || h.name.contains(QLatin1Char(':')))
            return QStringLiteral("malformed header field name");
        if (bad(h.value)) return QStringLiteral("control character in the %1 header field").arg(h.name);
    }
    return QString();
}
