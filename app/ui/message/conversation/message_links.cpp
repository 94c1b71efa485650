#include "ui/message/conversation/message_links.h"

#include "build_settings.h"

#include "ui/common/desktop_launcher.h"

std::optional<QUrl> MessageLinks::webAddress(const QString& text)
{
    QString address = text;
    if (!address.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
        && !address.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive))
        address.prepend(QStringLiteral("https://"));
    const QUrl url(address, QUrl::StrictMode);
    if (!isOpenableWebAddress(url)) return std::nullopt;
    return url;
}

bool MessageLinks::isOpenableWebAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme();
    return scheme == QStringLiteral("http") || scheme == QStringLiteral("https");
}

QUrl MessageLinks::mailAddress(const QString& text)
{
    return DesktopLauncher::mailAddress(text);
}

QString MessageLinks::mapsBaseAddress()
{
    return QStringLiteral(QUORVIX_MAPS_BASE_URL);
}

QString MessageLinks::encodeUriComponent(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(QByteArrayLiteral("!'()*")));
}

QUrl MessageLinks::mapSearchAddress(const QString& text, const QString& baseAddress)
{
    QString base = baseAddress;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return QUrl::fromEncoded(
        (base + QStringLiteral("/maps/search/?api=1&query=") + encodeUriComponent(text)).toUtf8(), QUrl::StrictMode);
}

bool MessageLinks::launch(const QUrl& url)
{
    return DesktopLauncher::open(url) == DesktopLauncher::Outcome::opened;
}

void MessageLinks::setLauncher(Launcher l)
{
    DesktopLauncher::setOpener(std::move(l));
}
