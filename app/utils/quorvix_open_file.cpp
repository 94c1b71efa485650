#include "utils/quorvix_open_file.h"

#include "di/injector.h"
#include "res/strings/custom_localizations_delegate.h"
#include "ui/common/desktop_launcher.h"
#include "utils/logger.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QDebug>

#include <exception>

namespace {

// Content types that run code when "opened", whatever the file is called.
bool isRunnableContent(const QString& path)
{
    static const QStringList runnable = {
        QStringLiteral("application/x-executable"),      QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-pie-executable"),  QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-desktop"),         QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-msdownload"),      QStringLiteral("application/vnd.microsoft.portable-executable"),
        QStringLiteral("application/x-perl"),            QStringLiteral("text/x-python"),
        QStringLiteral("text/x-python3"),                QStringLiteral("application/x-ruby"),
        QStringLiteral("application/x-java-archive"),    QStringLiteral("application/x-csh"),
        QStringLiteral("application/x-appimage"),        QStringLiteral("application/x-executable-script"),
    };
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchContent);
    for (const QString& name : runnable) {
        if (type.inherits(name)) return true;
    }
    return false;
}

QString lastExtension(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

OpenResult refused()
{
    return {OpenResult::Type::permissionDenied, CustomLocalizationsDelegate::stringsBase->fileTypeNotAllowed()};
}

void report(const QString& text)
{
    try {
        if (Injector* injector = Injector::instance()) injector->getLogger()->error(text);
    } catch (...) {
    }
}

} // namespace

const QStringList& QuorvixOpenFile::allowedExtensions()
{
    // The extensions of the application's MIME table, and the documents the
    // attachment picker accepts.
    static const QStringList extensions = {
        QStringLiteral("pdf"),  QStringLiteral("doc"),  QStringLiteral("docx"), QStringLiteral("xls"),
        QStringLiteral("xlsx"), QStringLiteral("vcf"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
        QStringLiteral("png"),  QStringLiteral("gif"),  QStringLiteral("bmp"),  QStringLiteral("webp"),
        QStringLiteral("svg"),  QStringLiteral("tif"),  QStringLiteral("tiff"), QStringLiteral("ico"),
        QStringLiteral("mp3"),  QStringLiteral("wav"),  QStringLiteral("amr"),  QStringLiteral("m4a"),
        QStringLiteral("ogg"),  QStringLiteral("3gp"),  QStringLiteral("mp4"),  QStringLiteral("mov"),
        QStringLiteral("mpeg"), QStringLiteral("webm"),
    };
    return extensions;
}

bool QuorvixOpenFile::isAllowedName(const QString& path)
{
    return allowedExtensions().contains(lastExtension(path));
}

void QuorvixOpenFile::setLauncher(Launcher newLauncher)
{
    DesktopLauncher::setOpener(std::move(newLauncher));
}

std::optional<OpenResult> QuorvixOpenFile::open(const QString& path)
{
    try {
        const QFileInfo info(path);
        if (!info.exists()) return OpenResult{OpenResult::Type::fileNotFound, QStringLiteral("the %1 file does not exist").arg(path)};
        // A link is judged by what it points to.
        const QString target = info.canonicalFilePath();
        if (!isAllowedName(path) || !isAllowedName(target) || !QFileInfo(target).isFile() || isRunnableContent(target)) {
            qWarning().noquote() << "[QuorvixOpenFile] refused to open" << path;
            return refused();
        }
        QFile file(target);
        const QFileDevice::Permissions exec = QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        const QFileDevice::Permissions permissions = file.permissions();
        if ((permissions & exec) && !file.setPermissions(permissions & ~exec)) {
            qWarning().noquote() << "[QuorvixOpenFile] cannot clear the executable bit of" << path;
            return refused();
        }
        const QUrl url = QUrl::fromLocalFile(target);
        const bool opened = DesktopLauncher::open(url) == DesktopLauncher::Outcome::opened;
        if (!opened) return OpenResult{OpenResult::Type::noAppToOpen, QStringLiteral("No APP found to open this file.")};
        return OpenResult{OpenResult::Type::done, QStringLiteral("done")};
    } catch (const std::exception& e) {
        report(QStringLiteral("[QuorvixOpenFile] %1").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        report(QStringLiteral("[QuorvixOpenFile] unknown error"));
    }
    return std::nullopt;
}
