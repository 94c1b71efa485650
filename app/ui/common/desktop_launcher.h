#pragma once

#include <QString>
#include <QUrl>

#include "utils/open_result.h"

#include <functional>
#include <optional>

class QWidget;

// The one way the client hands something to the desktop: a web page, an
// e-mail, a call or text to the telephone application, a map search, a
// received file or the folder that holds it. It decides what may be opened:
// - web addresses (http, https) with a host and no user name or password;
// - "mailto:" with one address that passes the e-mail rule, with at most a
//   subject and a body, no control character in any of them (once decoded)
//   and no fragment (mailFault);
// - "tel:" and "sms:" with a dialable number;
// - local files of the types QuorvixOpenFile opens, and local folders.
// Anything else never reaches the desktop. The screens' openLink and
// openFile say in words when nothing could open what was handed over.
class DesktopLauncher {
public:
    enum class Outcome { opened, refused, nothingOpened };
    // Hands the address to the desktop; true when something took it.
    using Opener = std::function<bool(const QUrl& url)>;

    // Why a mail link is not handed on.
    enum class MailFault {
        none,
        malformed,         // not a valid address as written
        fragment,          // a part after "#": the mail program may read fields there
        address,           // not exactly one address that passes the e-mail rule
        otherFields,       // a field besides one subject and one body (copies, attachments...)
        controlCharacter,  // a line break or another control character, once decoded
    };

    static bool mayOpen(const QUrl& url);
    // The fault of a "mailto:" link; none when it may be handed on.
    static MailFault mailFault(const QUrl& url);
    // The words for a mail link refused for `fault`; empty for none.
    static QString mailFaultText(MailFault fault);
    // Never throws.
    static Outcome open(const QUrl& url);

    // "mailto:" with `address` when it passes the e-mail rule (whitespace
    // around it ignored); an empty QUrl otherwise. The address is set as
    // data, never as encoded text: a "%3F" in it stays three characters.
    static QUrl mailAddress(const QString& address);

    // Opens `url`; when it could not be, the window of `context` shows why
    // (a snackbar; for a mail link refused, its mailFaultText). True when
    // opened.
    static bool openLink(QWidget* context, const QUrl& url);
    // Opens a saved file with its application (QuorvixOpenFile). When none
    // opened it, a sheet says where the file is, with "Show in folder" and
    // "Save a copy as…"; a missing file is said. True when opened.
    static bool openFile(QWidget* context, const QString& path, const QString& suggestedName = QString());

    // The words for an outcome other than opened.
    static QString linkFailureText(Outcome outcome);
    // The words for a saved file QuorvixOpenFile did not open (`result`),
    // with the folder that holds it on a line of its own.
    static QString fileNotOpenedNote(const std::optional<OpenResult>& result, const QString& path);

    // Replaces the desktop (QDesktopServices::openUrl); an empty function
    // restores it.
    static void setOpener(Opener opener);
};
