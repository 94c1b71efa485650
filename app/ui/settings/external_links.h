#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Opening addresses with the system's applications (browser, mail,
// telephone, messages), and the support addresses of the contact page.
class ExternalLinks {
public:
    // Answers whether the system took the address.
    using Opener = std::function<bool(const QUrl&)>;

    // "mailto:" the address, with "subject" and "body" percent-encoded.
    static QUrl mailto(const QString& address, const QString& subject, const QString& body);
    // "tel:" / "sms:" the dialable number.
    static QUrl tel(const QString& number);
    static QUrl sms(const QString& number);

    // Through DesktopLauncher, which decides what may be opened.
    static bool open(const QUrl& url);
    // DesktopLauncher::setOpener.
    static void setOpener(Opener opener);
};
