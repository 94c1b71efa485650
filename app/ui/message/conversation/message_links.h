#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// The addresses a tapped piece of a message text opens outside the
// application, and the launcher that opens them.
class MessageLinks {
public:
    using Launcher = std::function<bool(const QUrl& url)>;

    // The web address of a link as written: "https://" is put before a text
    // that begins with neither "http://" nor "https://" (in any case).
    // Nothing when the result is not a valid http or https address with a
    // host: such a link is never opened.
    static std::optional<QUrl> webAddress(const QString& text);
    // Whether `url` may be opened in the browser: a valid http or https
    // address with a host.
    static bool isOpenableWebAddress(const QUrl& url);
    // "mailto:" with the address when it passes the e-mail rule, built from
    // its parts (DesktopLauncher::mailAddress); an empty QUrl otherwise.
    static QUrl mailAddress(const QString& text);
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
