/*
 * Turns pieces of message text into addresses that can be opened and leaves the opening to
 * DesktopLauncher. A web text gets a scheme if it has none, then must be http or https and pass
 * mayOpen. A mail link is parsed, checked and rebuilt from its recipient, subject and body. A
 * refusal comes back as an empty optional or an empty QUrl, so callers test the result before
 * launch.
 */
#include "ui/message/conversation/message_links.h"

#include "build_settings.h"

#include "ui/common/desktop_launcher.h"

#include <QUrlQuery>

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// The link as the browser would get it: "https://" before a text without a
// scheme.
QUrl asWritten(const QString& text)
{
    QString address = text;
    if (!MessageLinks::hasScheme(address)) address.prepend(QStringLiteral("https://"));
    // Strict parsing makes a malformed text an invalid QUrl instead of quietly correcting it.
    return QUrl(address, QUrl::StrictMode);
}

bool isWebScheme(const QUrl& url)
{
    // QUrl keeps the scheme in lower case, so "HTTPS" needs no special care.
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

}  // namespace

bool MessageLinks::hasScheme(const QString& text)
{
    // Scans to the first colon: "mailto:a" has a scheme, while "example.com/a:b" has none because
    // the slash ends the scan first.
    if (text.isEmpty() || !isAsciiLetter(text.front())) return false;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(':')) return true;
        if (!isAsciiLetter(c) && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('+')
            && c != QLatin1Char('-') && c != QLatin1Char('.'))
            return false;
    }
    return false;
}

std::optional<QUrl> MessageLinks::webAddress(const QString& text)
{
    const QUrl url = asWritten(text);
    if (!isOpenableWebAddress(url)) return std::nullopt;
    return url;
}

bool MessageLinks::namesAUser(const QString& text)
{
    const QUrl url = asWritten(text);
    return url.isValid() && isWebScheme(url) && url.authority(QUrl::FullyEncoded).contains(QLatin1Char('@'));
}

bool MessageLinks::isOpenableWebAddress(const QUrl& url)
{
    return isWebScheme(url) && DesktopLauncher::mayOpen(url);
}

bool MessageLinks::isMailLink(const QString& text)
{
    return text.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
}

QUrl MessageLinks::mailAddress(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (!isMailLink(trimmed)) return DesktopLauncher::mailAddress(trimmed);
    const QUrl url(trimmed, QUrl::StrictMode);
    if (DesktopLauncher::mailFault(url) != DesktopLauncher::MailFault::none) return {};
    // Every "&", "=", "?" or "#" inside a part stays inside it.
    QByteArray link = "mailto:" + QUrl::toPercentEncoding(url.path(QUrl::FullyDecoded), "@");
    const char* separator = "?";
    // Subject is written before body whatever their order in the link, names come out in lower
    // case and other fields are not copied. "?BODY=x%26y&subject=Hi" becomes
    // "?subject=Hi&body=x%26y"; the first field written takes "?", later ones "&".
    for (const char* field : {"subject", "body"}) {
        const QUrlQuery query(url);
        for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
            if (key.compare(QLatin1String(field), Qt::CaseInsensitive) != 0) continue;
            link += separator + QByteArray(field) + '=' + QUrl::toPercentEncoding(value);
            separator = "&";
        }
    }
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

DesktopLauncher::MailFault MessageLinks::mailFault(const QString& text)
{
    // Trims and branches as mailAddress does, so both judge the same text; for a bare address, an
    // empty result is the sign of a fault.
    const QString trimmed = text.trimmed();
    if (isMailLink(trimmed)) return DesktopLauncher::mailFault(QUrl(trimmed, QUrl::StrictMode));
    return DesktopLauncher::mailAddress(trimmed).isEmpty() ? DesktopLauncher::MailFault::address
                                                           : DesktopLauncher::MailFault::none;
}

QString MessageLinks::mapsBaseAddress()
{
    return QStringLiteral(QUORVIX_MAPS_BASE_URL);
}

QString MessageLinks::encodeUriComponent(const QString& text)
{
    // These five marks join the letters, digits and "-._~" that Qt leaves alone, which gives the
    // set JavaScript's encodeURIComponent keeps. A space becomes "%20", and "é" becomes "%C3%A9"
    // from its UTF-8 bytes.
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(QByteArrayLiteral("!'()*")));
}

QUrl MessageLinks::mapSearchAddress(const QString& text, const QString& baseAddress)
{
    // Trailing slashes are dropped so that the path below is joined with exactly one.
    QString base = baseAddress;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return QUrl::fromEncoded(
        (base + QStringLiteral("/maps/search/?api=1&query=") + encodeUriComponent(text)).toUtf8(), QUrl::StrictMode);
}

bool MessageLinks::launch(const QUrl& url)
{
    // Every outcome other than opened is reported as false, without its reason.
    return DesktopLauncher::open(url) == DesktopLauncher::Outcome::opened;
}

void MessageLinks::setLauncher(Launcher l)
{
    DesktopLauncher::setOpener(std::move(l));
}
