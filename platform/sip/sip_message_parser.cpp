#include "platform/sip/sip_message_parser.h"

#include <QRegularExpression>

namespace {

SipMessageParser::Result fail(const QString& error)
{
    return {std::nullopt, error};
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
    const QString startLine = QString::fromUtf8(rawLines.takeFirst());
    if (startLine.startsWith(QLatin1String("SIP/"))) {
        static const QRegularExpression status(QStringLiteral("^SIP/2\\.0 ([1-6][0-9][0-9])(?: (.*))?$"));
        const auto m = status.match(startLine);
        if (!m.hasMatch()) return fail(QStringLiteral("malformed status line"));
        msg.m_statusCode = m.captured(1).toInt();
        msg.m_reason = m.captured(2);
    } else {
        const QStringList parts = startLine.split(QLatin1Char(' '));
        if (parts.size() != 3) return fail(QStringLiteral("malformed request line"));
        if (!isToken(parts[0])) return fail(QStringLiteral("malformed method"));
        if (parts[2] != QLatin1String("SIP/2.0")) return fail(QStringLiteral("unsupported SIP version"));
        if (parts[1].isEmpty() || !parts[1].contains(QLatin1Char(':'))) return fail(QStringLiteral("malformed Request-URI"));
        msg.m_method = parts[0];
        msg.m_requestUri = parts[1];
    }

    // Unfold continuation lines, then split name: value.
    QList<QByteArray> lines;
    for (const QByteArray& l : rawLines) {
        if (!l.isEmpty() && (l.at(0) == ' ' || l.at(0) == '\t')) {
            if (lines.isEmpty()) return fail(QStringLiteral("continuation line without a header field"));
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
        if (colon <= 0) return fail(QStringLiteral("header field without a colon"));
        const QString name = QString::fromUtf8(l.left(colon)).trimmed();
        if (!isToken(name)) return fail(QStringLiteral("malformed header field name"));
        const QString canonical = SipMessage::canonicalName(name);
        if (canonical != QLatin1String("Content-Length") && ++counted > kMaxHeaders)
            return fail(QStringLiteral("more than %1 header fields").arg(kMaxHeaders));
        msg.m_headers.append({canonical, QString::fromUtf8(l.mid(colon + 1)).trimmed()});
    }

    // Mandatory header fields (RFC 3261 section 8.1.1).
    for (const char* required : {"From", "To", "Call-ID", "CSeq", "Via"}) {
        if (!msg.hasHeader(QString::fromLatin1(required)))
            return fail(QStringLiteral("missing %1 header").arg(QString::fromLatin1(required)));
    }
    static const QRegularExpression cseq(QStringLiteral("^([0-9]{1,10})\\s+([!-~]+)$"));
    const auto cm = cseq.match(msg.header(QStringLiteral("CSeq")));
    if (!cm.hasMatch() || cm.captured(1).toULongLong() > 0x7fffffffULL) return fail(QStringLiteral("malformed CSeq"));
    if (msg.isRequest() && cm.captured(2) != msg.m_method) return fail(QStringLiteral("CSeq method differs from the request method"));
    if (msg.callId().isEmpty()) return fail(QStringLiteral("empty Call-ID"));

    // The body is exactly Content-Length bytes; without the header it is
    // the rest of the message (the WebSocket frame gives the length).
    const QByteArray rest = data.mid(bodyStart);
    const QStringList lengths = msg.headerValues(QStringLiteral("Content-Length"));
    if (!lengths.isEmpty()) {
        if (lengths.size() > 1) return fail(QStringLiteral("more than one Content-Length"));
        bool ok = false;
        const qlonglong len = lengths.first().toLongLong(&ok);
        if (!ok || len < 0) return fail(QStringLiteral("malformed Content-Length"));
        if (len > rest.size()) return fail(QStringLiteral("body shorter than Content-Length"));
        msg.m_body = rest.left(len);
    } else {
        msg.m_body = rest;
    }
    // The same limit holds for the serialised form (long header names,
    // CRLF line ends and Content-Length may make it longer than the input),
    // so whatever is accepted here serialises to a form accepted again.
    if (msg.serialise().size() > kMaxMessageSize)
        return fail(QStringLiteral("message larger than %1 bytes once serialised").arg(kMaxMessageSize));
    return {std::move(msg), QString()};
}
