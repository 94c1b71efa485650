#pragma once

#include <QString>
#include <QUrl>

#include "ui/common/desktop_launcher.h"

#include <functional>
#include <optional>

// The addresses a tapped piece of a message text opens outside the
// application, and the launcher that opens them.
class MessageLinks {
public:
    using Launcher = std::function<bool(const QUrl& url)>;

    // Whether `text` begins with a scheme ("name:" where the name is a
    // letter followed by letters, digits, "+", "-" or "."), as "https:",
    // "mailto:" or "ftp:" do.
    static bool hasScheme(const QString& text);
    // The web address of a link as written: "https://" is put before a text
    // without a scheme. Nothing when the result is not a web address the
    // browser may open (isOpenableWebAddress): another scheme, no host,
    // or a user name or password before the host.
    static std::optional<QUrl> webAddress(const QString& text);
    // Whether the link as written names a user (or a password) before its
    // host, as "https://bank.example@other.example" does.
    static bool namesAUser(const QString& text);
    // Whether `url` may be opened in the browser: a valid http or https
    // address with a host and without user information.
    static bool isOpenableWebAddress(const QUrl& url);
    // Whether `text` is a "mailto:" link (in any case).
    static bool isMailLink(const QString& text);
    // The mail link of an e-mail piece, built again from its checked parts
    // (the address, then the subject and the body, each encoded whole), so
    // that the mail program reads exactly what was checked: for a "mailto:"
    // text, when DesktopLauncher may open the link as written (one address
    // that passes the e-mail rule, at most a subject and a body, no control
    // character, no fragment); for a bare address, when it passes the
    // e-mail rule (DesktopLauncher::mailAddress). An empty QUrl otherwise.
    static QUrl mailAddress(const QString& text);
    // Why an e-mail piece gives no mail link (mailAddress); none when it
    // gives one.
    static DesktopLauncher::MailFault mailFault(const QString& text);
    // The map service's search page for a street address: the build's map
    // base address, "/maps/search/" and "?api=1&query=" with the text
    // encoded as a URI component.
    static QUrl mapSearchAddress(const QString& text, const QString& baseAddress = mapsBaseAddress());
    static QString mapsBaseAddress();
    // The text encoded as ECMAScript's encodeURIComponent does.
    static QString encodeUriComponent(const QString& text);

    // Opens `url` through DesktopLauncher; false when it could not. Never
    // throws.
    static bool launch(const QUrl& url);
    // DesktopLauncher::setOpener.
    static void setLauncher(Launcher launcher);
};
