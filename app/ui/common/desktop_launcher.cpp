#include "ui/common/desktop_launcher.h"

#include "res/strings/custom_localizations_delegate.h"
#include "ui/base/input/tx_validator.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/media_manager/media_share_sheet.h"
#include "utils/quorvix_open_file.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrlQuery>

namespace {

DesktopLauncher::Opener& opener()
{
    static DesktopLauncher::Opener current;
    return current;
}

const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

// With a host, and nothing before it: a user name or password in front of
// the host ("https://bank.example@other.example") hides where it leads.
bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty()
        && !url.authority(QUrl::FullyEncoded).contains(QLatin1Char('@'));
}

bool holdsControlCharacter(const QString& text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control) return true;
    return false;
}

bool isDialable(const QUrl& url)
{
    const QString number = url.path(QUrl::FullyDecoded);
    if (number.isEmpty() || url.hasQuery() || !url.host().isEmpty()) return false;
    for (qsizetype i = 0; i < number.size(); ++i) {
        const QChar c = number.at(i);
        if (!c.isDigit() && !QStringLiteral("+*#-.() ").contains(c)) return false;
    }
    return true;
}

bool isLocalFileOrFolder(const QUrl& url)
{
    if (!url.isLocalFile()) return false;
    const QFileInfo info(url.toLocalFile());
    if (info.isDir()) return true;
    return info.isFile() && QuorvixOpenFile::isAllowedName(info.canonicalFilePath());
}

}  // namespace

bool DesktopLauncher::mayOpen(const QUrl& url)
{
    if (!url.isValid()) return false;
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return isWebAddress(url);
    if (scheme == QLatin1String("mailto")) return mailFault(url) == MailFault::none;
    if (scheme == QLatin1String("tel") || scheme == QLatin1String("sms")) return isDialable(url);
    if (scheme == QLatin1String("file")) return isLocalFileOrFolder(url);
    return false;
}

DesktopLauncher::MailFault DesktopLauncher::mailFault(const QUrl& url)
{
    if (!url.isValid() || url.scheme() != QLatin1String("mailto")) return MailFault::malformed;
    // What follows "#" is no part of a mail link, but a mail program may
    // read it as more fields ("?subject=x#&cc=...").
    if (url.hasFragment()) return MailFault::fragment;
    const QString address = url.path(QUrl::FullyDecoded);
    if (holdsControlCharacter(address)) return MailFault::controlCharacter;
    if (!url.host().isEmpty() || !url.userInfo().isEmpty() || !TXValidator::isEmail(address))
        return MailFault::address;
    if (!url.hasQuery()) return MailFault::none;
    // Once decoded: "%0D%0ABcc:" in a subject would be a header of its own.
    int subjects = 0;
    int bodies = 0;
    bool control = false;
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (key.compare(QLatin1String("subject"), Qt::CaseInsensitive) == 0) ++subjects;
        else if (key.compare(QLatin1String("body"), Qt::CaseInsensitive) == 0) ++bodies;
        else return MailFault::otherFields;
        if (subjects > 1 || bodies > 1) return MailFault::otherFields;
        control = control || holdsControlCharacter(value);
    }
    return control ? MailFault::controlCharacter : MailFault::none;
}

QString DesktopLauncher::mailFaultText(MailFault fault)
{
    switch (fault) {
    case MailFault::none: return {};
    case MailFault::malformed: return strings().mailLinkMalformed();
    case MailFault::fragment: return strings().mailLinkHasFragment();
    case MailFault::address: return strings().mailLinkNotOneAddress();
    case MailFault::otherFields: return strings().mailLinkOtherFields();
    case MailFault::controlCharacter: return strings().mailLinkControlCharacter();
    }
    return {};
}

DesktopLauncher::Outcome DesktopLauncher::open(const QUrl& url)
{
    try {
        if (!mayOpen(url)) return Outcome::refused;
        const bool opened = opener() ? opener()(url) : QDesktopServices::openUrl(url);
        return opened ? Outcome::opened : Outcome::nothingOpened;
    } catch (...) {
        return Outcome::nothingOpened;
    }
}

QUrl DesktopLauncher::mailAddress(const QString& address)
{
    const QString trimmed = address.trimmed();
    if (!TXValidator::isEmail(trimmed)) return {};
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(trimmed, QUrl::DecodedMode);
    return url.isValid() ? url : QUrl();
}

QString DesktopLauncher::linkFailureText(Outcome outcome)
{
    switch (outcome) {
    case Outcome::opened: return {};
    case Outcome::refused: return strings().addressNotOpened();
    case Outcome::nothingOpened: return strings().noProgramForLink();
    }
    return {};
}

bool DesktopLauncher::openLink(QWidget* context, const QUrl& url)
{
    const Outcome outcome = open(url);
    if (outcome == Outcome::opened) return true;
    // A mail link refused says which part of it is refused.
    const QString why = outcome == Outcome::refused && url.scheme() == QLatin1String("mailto")
                            ? mailFaultText(mailFault(url))
                            : QString();
    showSnackBar(why.isEmpty() ? linkFailureText(outcome) : why, context);
    return false;
}

bool DesktopLauncher::openFile(QWidget* context, const QString& path, const QString& suggestedName)
{
    const std::optional<OpenResult> result = QuorvixOpenFile::open(path);
    if (result && result->type == OpenResult::Type::done) return true;
    if (result && result->type == OpenResult::Type::fileNotFound) {
        showSnackBar(strings().fileMissing(), context);
        return false;
    }
    // Refused or not taken: the file stays where it was saved, and the
    // user is told where.
    MediaShareSheet::show(context, path, suggestedName.isEmpty() ? QFileInfo(path).fileName() : suggestedName,
                          fileNotOpenedNote(result, path));
    return false;
}

QString DesktopLauncher::fileNotOpenedNote(const std::optional<OpenResult>& result, const QString& path)
{
    const QString why = result && result->type == OpenResult::Type::permissionDenied ? strings().fileTypeNotAllowed()
                                                                                      : strings().noProgramForFile();
    return why + QLatin1Char('\n') + QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

void DesktopLauncher::setOpener(Opener newOpener)
{
    opener() = std::move(newOpener);
}
