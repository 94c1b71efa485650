#include "platform/sip/sip_message_parser.h"

#include "platform/sip/sip_address.h"
#include "platform/sip/sip_uri.h"

#include <QRegularExpression>

namespace {

SipMessageParser::Result fail(const QString& error)
{
    return {std::nullopt, error, std::nullopt, 0};
}

bool isToken(const QString& s)
{
    if (s.isEmpty()) return false;
    for (const QChar c : s) {
        const ushort u = c.unicode();
        if (u > 126 || u <= 32) return false;
        if (QStringLiteral("()<>@,;:\\\"/[]?={}").contains(c)) return false;
    }
    return true;
}

// An absolute URI of any scheme (RFC 3261 section 25.1, absoluteURI): the
// scheme, a colon and URI characters only. Angle brackets, blanks and quotes
// have no place in it.
bool isAbsoluteUri(const QString& text)
{
    static const QRegularExpression uri(
        QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?:[A-Za-z0-9;/?:@&=+$,\\-_.!~*'()]|%[0-9A-Fa-f]{2})+$"));
    return uri.match(text).hasMatch();
}

// Whether a header value holds an empty item of a comma list ("a,,b",
// "a,", an empty value), commas inside quotes and angle brackets aside.
bool hasEmptyListItem(const QString& value)
{
    bool content = false;
    int angle = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('"')) {
            const qsizetype end = SipMessage::skipQuoted(value, i);
            if (end < 0) return false; // the item's own check refuses it
            i = end - 1;
            content = true;
        } else if (c == QLatin1Char('<')) {
            ++angle;
            content = true;
        } else if (c == QLatin1Char('>') && angle > 0) {
            --angle;
        } else if (c == QLatin1Char(',') && angle == 0) {
            if (!content) return true;
            content = false;
        } else if (!c.isSpace()) {
            content = true;
        }
    }
    return !content;
}

// via-parm (RFC 3261 section 20.42): "SIP/2.0/<transport>", white space,
// the sent-by host (name, IPv4 or bracketed IPv6) with an optional port, then
// parameters; white space allowed around every separator.
bool isViaValue(const QString& value)
{
    static const QRegularExpression via(
        QStringLiteral("^SIP\\s*/\\s*2\\.0\\s*/\\s*[A-Za-z0-9.!%*_+`'~-]+\\s+"
                       "(\\[[0-9A-Fa-f:.]+\\]|[A-Za-z0-9._-]+)(?:\\s*:\\s*([0-9]{1,5}))?\\s*(;.*)?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = via.match(value);
    if (!m.hasMatch()) return false;
    const QString host = m.captured(1);
    // The host part of a URI with this host must be valid (a real IPv6
    // reference, no name starting with a dot or dash).
    if (!SipUri::parse(QStringLiteral("sip:") + host).isValid()) return false;
    if (m.capturedLength(2) > 0) {
        const int port = m.captured(2).toInt();
        if (port <= 0 || port > 65535) return false;
    }
    for (const QString& param : SipMessage::splitParameters(m.captured(3))) {
        const qsizetype eq = param.indexOf(QLatin1Char('='));
        if (!isToken((eq < 0 ? param : param.left(eq)).trimmed())) return false;
    }
    return true;
}

// The header fields of which a message carries one value only: a second,
// different one is refused (Content-Length: any second one).
const QStringList& singleValueHeaders()
{
    static const QStringList names = {QStringLiteral("Call-ID"),      QStringLiteral("CSeq"),
                                      QStringLiteral("From"),         QStringLiteral("To"),
                                      QStringLiteral("Max-Forwards"), QStringLiteral("Content-Type")};
    return names;
}

} // namespace

SipMessageParser::Result SipMessageParser::parse(const QByteArray& data)
{
    if (data.isEmpty()) return fail(QStringLiteral("empty message"));
    if (data.size() > kMaxMessageSize) return fail(QStringLiteral("message larger than %1 bytes").arg(kMaxMessageSize));

    // Split head and body at the first empty line (CRLF CRLF, or bare LF LF
    // from lenient senders).
    qsizetype headEnd = data.indexOf("\r\n\r\n");
    qsizetype bodyStart = headEnd < 0 ? -1 : headEnd + 4;
    const qsizetype lfEnd = data.indexOf("\n\n");
    if (lfEnd >= 0 && (headEnd < 0 || lfEnd < headEnd)) {
        headEnd = lfEnd;
        bodyStart = lfEnd + 2;
    }
    if (headEnd < 0) return fail(QStringLiteral("no empty line after the header fields"));

    const QByteArray head = data.left(headEnd);
    if (head.contains('\0')) return fail(QStringLiteral("NUL byte in the header fields"));
    // A CR only ends a line; no other control character but HTAB belongs in
    // the start line or a header field (a bare CR would be echoed into our
    // own messages as a line break).
    for (qsizetype i = 0; i < head.size(); ++i) {
        const uchar b = uchar(head.at(i));
        if (b == '\r') {
            if (i + 1 < head.size() && head.at(i + 1) != '\n') return fail(QStringLiteral("bare CR in the header fields"));
        } else if ((b < 0x20 && b != '\n' && b != '\t') || b == 0x7f) {
            return fail(QStringLiteral("control character in the header fields"));
        }
    }
    QList<QByteArray> rawLines = head.split('\n');
    for (QByteArray& l : rawLines)
        if (l.endsWith('\r')) l.chop(1);
    while (!rawLines.isEmpty() && rawLines.first().isEmpty()) rawLines.removeFirst(); // leading CRLFs (keep-alive)
    if (rawLines.isEmpty()) return fail(QStringLiteral("no start line"));

    SipMessage msg;
    // The first fault of a request that may still be answered: the header
    // fields are read on to see whether the answer can be built.
    int faultStatus = 0;
    QString fault;
    const auto refuse = [&](int status, const QString& why) {
        if (faultStatus == 0) {
            faultStatus = status;
            fault = why;
        }
    };
    const QString startLine = QString::fromUtf8(rawLines.takeFirst());
    const bool response = startLine.startsWith(QLatin1String("SIP/"), Qt::CaseInsensitive);
    if (response) {
        static const QRegularExpression status(QStringLiteral("^SIP/2\\.0 ([1-6][0-9][0-9])(?: (.*))?$"));
        const auto m = status.match(startLine);
        if (!m.hasMatch()) return fail(QStringLiteral("malformed status line"));
        msg.m_statusCode = m.captured(1).toInt();
        msg.m_reason = m.captured(2);
    } else {
        const QStringList parts = startLine.split(QLatin1Char(' '));
        static const QRegularExpression version(QStringLiteral("^SIP/[0-9]+\\.[0-9]+$"),
                                                QRegularExpression::CaseInsensitiveOption);
        if (parts.size() != 3) {
            refuse(400, QStringLiteral("malformed request line"));
        } else if (!isToken(parts[0])) {
            refuse(400, QStringLiteral("malformed method"));
        } else if (parts[2].compare(QLatin1String("SIP/2.0"), Qt::CaseInsensitive) != 0) {
            if (version.match(parts[2]).hasMatch()) refuse(505, QStringLiteral("unsupported SIP version"));
            else refuse(400, QStringLiteral("malformed request line"));
        } else {
            // A sip: or sips: URI must be one of the grammar; another scheme
            // must at least be a URI (the user agent answers it 416).
            const QString scheme = parts[1].section(QLatin1Char(':'), 0, 0).toLower();
            const bool sip = scheme == QLatin1String("sip") || scheme == QLatin1String("sips");
            if (!parts[1].contains(QLatin1Char(':')) || (sip ? !SipUri::parse(parts[1]).isValid() : !isAbsoluteUri(parts[1])))
                refuse(400, QStringLiteral("malformed Request-URI"));
        }
        if (parts.size() == 3 && isToken(parts[0])) msg.m_method = parts[0];
        msg.m_requestUri = parts.value(1);
    }

    // Unfold continuation lines, then split name: value.
    QList<QByteArray> lines;
    for (const QByteArray& l : rawLines) {
        if (!l.isEmpty() && (l.at(0) == ' ' || l.at(0) == '\t')) {
            if (lines.isEmpty()) {
                refuse(400, QStringLiteral("continuation line without a header field"));
                continue;
            }
            lines.last() += ' ' + l.trimmed();
        } else {
            lines << l;
        }
    }
    // Content-Length is written by the serialiser itself and not counted:
    // a message with kMaxHeaders other fields parses again once serialised.
    int counted = 0;
    for (const QByteArray& l : lines) {
        const qsizetype colon = l.indexOf(':');
        if (colon <= 0) {
            refuse(400, QStringLiteral("header field without a colon"));
            continue;
        }
        const QString name = QString::fromUtf8(l.left(colon)).trimmed();
        if (!isToken(name)) {
            refuse(400, QStringLiteral("malformed header field name"));
            continue;
        }
        const QString canonical = SipMessage::canonicalName(name);
        if (canonical != QLatin1String("Content-Length") && ++counted > kMaxHeaders)
            return fail(QStringLiteral("more than %1 header fields").arg(kMaxHeaders));
        msg.m_headers.append({canonical, QString::fromUtf8(l.mid(colon + 1)).trimmed()});
    }

    // What an answer needs (RFC 3261 sections 8.1.1 and 8.2.6): without one
    // of these fields readable, nothing can be answered. The error names
    // the first fault (a line without a colon before a CSeq found missing).
    const auto fail = [&](const QString& error) { return ::fail(faultStatus != 0 ? fault : error); };
    for (const char* required : {"From", "To", "Call-ID", "CSeq", "Via"}) {
        if (!msg.hasHeader(QString::fromLatin1(required)))
            return fail(QStringLiteral("missing %1 header").arg(QString::fromLatin1(required)));
    }
    static const QRegularExpression cseq(QStringLiteral("^([0-9]{1,10})\\s+([!-~]+)$"));
    const auto cm = cseq.match(msg.header(QStringLiteral("CSeq")));
    if (!cm.hasMatch() || cm.captured(1).toULongLong() > 0x7fffffffULL) return fail(QStringLiteral("malformed CSeq"));
    if (msg.callId().isEmpty()) return fail(QStringLiteral("empty Call-ID"));
    // Via routes the answer; every value is echoed in it.
    for (const SipMessage::Header& h : std::as_const(msg.m_headers)) {
        if (h.name != QLatin1String("Via")) continue;
        if (hasEmptyListItem(h.value)) return fail(QStringLiteral("empty Via value"));
        for (const QString& via : SipMessage::splitList(h.value))
            if (!isViaValue(via)) return fail(QStringLiteral("malformed Via"));
    }
    // From and To are echoed in the answer and name the caller and the
    // dialog: each must be readable (quotes and angle brackets balanced).
    for (const char* name : {"From", "To"}) {
        for (const QString& value : msg.headerValues(QString::fromLatin1(name)))
            if (!SipAddress::parse(value).isWellFormed()) return fail(QStringLiteral("malformed %1").arg(QLatin1String(name)));
    }

    // A second, different value of a single-value field: which one a proxy
    // acted on is unknown, so neither is taken.
    for (const QString& name : singleValueHeaders()) {
        const QStringList values = msg.headerValues(name);
        for (const QString& v : values)
            if (v.simplified() != values.first().simplified()) refuse(400, QStringLiteral("more than one %1").arg(name));
    }
    if (msg.isRequest() && !msg.m_method.isEmpty() && cm.captured(2) != msg.m_method)
        refuse(400, QStringLiteral("CSeq method differs from the request method"));

    // The body is exactly Content-Length bytes; without the header it is
    // the rest of the message (the WebSocket frame gives the length).
    const QByteArray rest = data.mid(bodyStart);
    const QStringList lengths = msg.headerValues(QStringLiteral("Content-Length"));
    if (!lengths.isEmpty()) {
        bool ok = false;
        const qlonglong len = lengths.first().toLongLong(&ok);
        if (lengths.size() > 1) refuse(400, QStringLiteral("more than one Content-Length"));
        else if (!ok || len < 0) refuse(400, QStringLiteral("malformed Content-Length"));
        else if (len > rest.size()) refuse(400, QStringLiteral("body shorter than Content-Length"));
        else msg.m_body = rest.left(len);
    } else {
        msg.m_body = rest;
    }

    if (faultStatus != 0) {
        Result r = fail(fault);
        // Never an answer to a response or an ACK (RFC 3261 section 17.2.1).
        const bool ack = msg.m_method == QLatin1String("ACK") || cm.captured(2) == QLatin1String("ACK") ||
                         startLine.startsWith(QLatin1String("ACK "), Qt::CaseInsensitive);
        if (!response && !ack) {
            r.refusedStatus = faultStatus;
            r.refused = std::move(msg);
        }
        return r;
    }
    // The same limit holds for the serialised form (long header names,
    // CRLF line ends and Content-Length may make it longer than the input),
    // so whatever is accepted here serialises to a form accepted again.
    if (msg.serialise().size() > kMaxMessageSize)
        return fail(QStringLiteral("message larger than %1 bytes once serialised").arg(kMaxMessageSize));
    return {std::move(msg), QString(), std::nullopt, 0};
}
