/*
 * Builds percent-encoded mail, telephone and message addresses, and passes opening on to
 * DesktopLauncher, reducing its outcome to true or false.
 */
#include "ui/settings/external_links.h"

#include "ui/common/desktop_launcher.h"

QUrl ExternalLinks::mailto(const QString& address, const QString& subject, const QString& body)
{
    QByteArray text = "mailto:" + QUrl::toPercentEncoding(address, "@");
    // Encoding turns an ampersand in the text into %26, so it cannot start a new mail field.
    text += "?subject=" + QUrl::toPercentEncoding(subject);
    text += "&body=" + QUrl::toPercentEncoding(body);
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

QUrl ExternalLinks::tel(const QString& number)
{
    // The plus sign is kept: "+1 555" becomes "tel:+1%20555".
    return QUrl::fromEncoded("tel:" + QUrl::toPercentEncoding(number, "+"), QUrl::StrictMode);
}

QUrl ExternalLinks::sms(const QString& number)
{
    return QUrl::fromEncoded("sms:" + QUrl::toPercentEncoding(number, "+"), QUrl::StrictMode);
}

bool ExternalLinks::open(const QUrl& url)
{
    return DesktopLauncher::open(url) == DesktopLauncher::Outcome::opened;
}

void ExternalLinks::setOpener(Opener opener)
{
    DesktopLauncher::setOpener(std::move(opener));
}
