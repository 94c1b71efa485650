#include "ui/settings/external_links.h"

#include <QDesktopServices>

namespace {

ExternalLinks::Opener& opener()
{
    static ExternalLinks::Opener current;
    return current;
}

} // namespace

QUrl ExternalLinks::mailto(const QString& address, const QString& subject, const QString& body)
{
    QByteArray text = "mailto:" + QUrl::toPercentEncoding(address, "@");
    text += "?subject=" + QUrl::toPercentEncoding(subject);
    text += "&body=" + QUrl::toPercentEncoding(body);
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

QUrl ExternalLinks::tel(const QString& number)
{
    return QUrl::fromEncoded("tel:" + QUrl::toPercentEncoding(number, "+"), QUrl::StrictMode);
}

QUrl ExternalLinks::sms(const QString& number)
{
    return QUrl::fromEncoded("sms:" + QUrl::toPercentEncoding(number, "+"), QUrl::StrictMode);
}

bool ExternalLinks::open(const QUrl& url)
{
    if (opener()) return opener()(url);
    return QDesktopServices::openUrl(url);
}

void ExternalLinks::setOpener(Opener opener_)
{
    opener() = std::move(opener_);
}
