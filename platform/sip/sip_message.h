#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// One SIP message (RFC 3261 section 7): a request or a response with its
// header fields in wire order and a body. Header names are kept in their
// canonical long form ("Via", "Call-ID"), whatever form they arrived in.
class SipMessage {
public:
    struct Header {
        QString name;
        QString value;
    };

    static SipMessage request(const QString& method, const QString& uri);
    static SipMessage response(int statusCode, const QString& reason);

    bool isRequest() const { return m_statusCode == 0; }
    const QString& method() const { return m_method; }
    const QString& requestUri() const { return m_requestUri; }
    void setRequestUri(const QString& uri) { m_requestUri = uri; }
    int statusCode() const { return m_statusCode; }
    const QString& reason() const { return m_reason; }

    const QList<Header>& headers() const { return m_headers; }
    bool hasHeader(const QString& name) const;
    // The first value of the header (after splitting comma lists), or "".
    QString header(const QString& name) const;
    // Every value of the header, comma lists split (for the headers that
    // allow them), in order.
    QStringList headerValues(const QString& name) const;
    void addHeader(const QString& name, const QString& value);
    void prependHeader(const QString& name, const QString& value);
    void setHeader(const QString& name, const QString& value);
    void removeHeader(const QString& name);
    // Removes only the first value of a header (the top Via of a response).
    void removeFirstValue(const QString& name);

    const QByteArray& body() const { return m_body; }
    void setBody(const QByteArray& body, const QString& contentType = {});

    // Convenience accessors.
    QString callId() const { return header(QStringLiteral("Call-ID")); }
    quint32 cseq() const;
    QString cseqMethod() const;
    QString fromTag() const;
    QString toTag() const;
    QString topViaBranch() const;

    // The wire form, with Content-Length set from the body.
    QByteArray serialise() const;
    // Why this message must not go on the wire (a line break or another
    // control character in its start line or a header field), or "".
    QString wireError() const;

    // Canonical long name of a header name in any case or compact form.
    static QString canonicalName(const QString& name);
    // Whether the header may carry several comma-separated values.
    static bool isListHeader(const QString& canonicalName);
    // Splits a header value at commas outside quotes and angle brackets.
    static QStringList splitList(const QString& value);
    // The value of ";name=value" in a header value (outside quotes, after
    // the address in angle brackets), unquoted; "" for a parameter without
    // value; a null string when absent.
    static QString parameter(const QString& headerValue, const QString& name);
    // The raw ";name=value" items of `text` (from its first ';' to the end
    // or the first ',' outside quotes), without the ';'.
    static QStringList splitParameters(const QString& text);
    // The value of parameter `name` among items of splitParameters().
    static QString parameterIn(const QStringList& params, const QString& name);
    // The index just after the quoted string that opens at text[i] (a
    // backslash escapes the next character); -1 when it never closes.
    static qsizetype skipQuoted(QStringView text, qsizetype i);

private:
    friend class SipMessageParser;
    QString m_method;
    QString m_requestUri;
    int m_statusCode = 0;
    QString m_reason;
    QList<Header> m_headers;
    QByteArray m_body;
};
