#include "utils/document_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>
#include <stdexcept>

namespace {

double truncate2(double value)
{
    return std::trunc(value * 100.0) / 100.0;
}

QString shortest(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
    return text;
}

}  // namespace

QString DocumentUtil::safeFileName(const QString& name)
{
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name) {
        const bool allowed = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                          || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')
                          || c == QLatin1Char('_') || c == QLatin1Char('-');
        if (allowed) safe.append(c);
    }
    // Nothing but dots ("", ".", "..") would name the directory or its parent.
    bool onlyDots = true;
    for (const QChar c : safe) onlyDots = onlyDots && c == QLatin1Char('.');
    if (onlyDots) safe = QStringLiteral("download") + safe;
    return safe;
}

QString DocumentUtil::getDocumentDownloadPath(const DocumentModel& document)
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty()) throw std::runtime_error("no application data directory");
    const QString root = QDir::cleanPath(dir);
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + safeFileName(document.name + document.extension));
    if (QFileInfo(path).absolutePath() != QFileInfo(root).absoluteFilePath())
        throw std::runtime_error("download path outside the application data directory");
    QDir().mkpath(root);
    return path;
}

QString DocumentUtil::getFileExtension(const QString& path)
{
    return path.split(QLatin1Char('.')).last();
}

QString DocumentUtil::readableSize(qint64 n)
{
    if (n < 1024) return QString::number(n) + QStringLiteral("bytes");
    const double k = truncate2(static_cast<double>(n) / 1024.0);
    if (k < 1024) return shortest(k) + QStringLiteral("KB");
    const double m = truncate2(k / 1024.0);
    if (m < 1024) return shortest(m) + QStringLiteral("MB");
    return shortest(truncate2(m / 1024.0)) + QStringLiteral("GB");
}

QString DocumentUtil::getFileSize(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) throw std::runtime_error("file does not exist");
    return readableSize(info.size());
}

void DocumentUtil::saveDocument(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot open the download target");
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        throw std::runtime_error("cannot write the download");
    }
    if (!file.commit()) throw std::runtime_error("cannot save the download");
    // Downloads come from outside senders: never executable, even when they
    // replace a file that was.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}
