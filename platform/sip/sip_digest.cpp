#include "platform/sip/sip_digest.h"

#include "platform/sip/sip_uri.h"

#include <QCryptographicHash>

namespace {

QString md5Hex(const QString& s)
{
    return QString::fromLatin1(QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString quoted(const QString& s)
{
    QString out = s;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

} // namespace

std::optional<SipDigest::Challenge> SipDigest::parseChallenge(const QString& headerValue)
{
    const QString v = headerValue.trimmed();
    if (!v.startsWith(QLatin1String("Digest"), Qt::CaseInsensitive)) return std::nullopt;
    Challenge c;
    int i = 6;
    const int n = v.size();
    while (i < n) {
        while (i < n && (v.at(i).isSpace() || v.at(i) == QLatin1Char(','))) ++i;
        const int eq = v.indexOf(QLatin1Char('='), i);
        if (eq < 0) break;
        const QString name = v.mid(i, eq - i).trimmed().toLower();
        i = eq + 1;
        while (i < n && v.at(i).isSpace()) ++i;
        QString value;
        if (i < n && v.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n && v.at(i) != QLatin1Char('"')) {
                if (v.at(i) == QLatin1Char('\\') && i + 1 < n) ++i;
                value += v.at(i++);
            }
            ++i;
        } else {
            while (i < n && v.at(i) != QLatin1Char(',')) value += v.at(i++);
            value = value.trimmed();
        }
        if (name == QLatin1String("realm")) c.realm = value;
        else if (name == QLatin1String("nonce")) c.nonce = value;
        else if (name == QLatin1String("opaque")) c.opaque = value;
        else if (name == QLatin1String("algorithm")) c.algorithm = value;
        else if (name == QLatin1String("stale")) c.stale = value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        else if (name == QLatin1String("qop")) {
            for (const QString& q : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) c.qop << q.trimmed().toLower();
        }
    }
    if (c.nonce.isEmpty()) return std::nullopt;
    // The values go back in our Authorization header: a control character
    // there (a CR or LF) has no escaped form and would split the header.
    for (const QString* value : {&c.realm, &c.nonce, &c.opaque, &c.algorithm})
        if (SipUri::hasControl(*value)) return std::nullopt;
    if (!c.algorithm.isEmpty() && c.algorithm.compare(QLatin1String("MD5"), Qt::CaseInsensitive) != 0) return std::nullopt;
    return c;
}

QString SipDigest::response(const QString& user, const QString& realm, const QString& password,
                            const QString& method, const QString& uri, const QString& nonce,
                            const QString& qop, const QString& nc, const QString& cnonce)
{
    const QString ha1 = md5Hex(user + QLatin1Char(':') + realm + QLatin1Char(':') + password);
    const QString ha2 = md5Hex(method + QLatin1Char(':') + uri);
    if (qop.isEmpty()) return md5Hex(ha1 + QLatin1Char(':') + nonce + QLatin1Char(':') + ha2);
    return md5Hex(ha1 + QLatin1Char(':') + nonce + QLatin1Char(':') + nc + QLatin1Char(':') + cnonce +
                  QLatin1Char(':') + qop + QLatin1Char(':') + ha2);
}

QString SipDigest::authorization(const Challenge& c, const QString& user, const QString& password,
                                 const QString& method, const QString& uri, int nonceCount,
                                 const QString& cnonce)
{
    const bool auth = c.qop.contains(QLatin1String("auth"));
    const QString nc = QStringLiteral("%1").arg(nonceCount, 8, 16, QLatin1Char('0'));
    const QString qop = auth ? QStringLiteral("auth") : QString();
    QString out = QStringLiteral("Digest username=%1, realm=%2, nonce=%3, uri=%4, response=%5, algorithm=MD5")
                      .arg(quoted(user), quoted(c.realm), quoted(c.nonce), quoted(uri),
                           quoted(response(user, c.realm, password, method, uri, c.nonce, qop, nc, cnonce)));
    if (!c.opaque.isEmpty()) out += QStringLiteral(", opaque=") + quoted(c.opaque);
    if (auth) out += QStringLiteral(", qop=auth, nc=") + nc + QStringLiteral(", cnonce=") + quoted(cnonce);
    return out;
}
