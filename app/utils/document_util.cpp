/*
 * Turns document names into paths for downloads and cached copies, writes files there and formats
 * sizes. A name passes through safeFileName and then inside, which refuses a path that leaves its
 * folder; getDocumentDownloadPath goes on to look for a free name without reserving it.
 * saveDocument therefore writes to a part file from openPart and lets placePart search for a free
 * name again while moving it. Failures are thrown as std::runtime_error, though removeDownloads
 * returns false for entries it could not delete.
 */
#include "utils/document_util.h"

#include "utils/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cmath>
#include <stdexcept>

namespace {

// Cuts instead of rounding, so 1.999 gives 1.99 and a size is not shown as larger than it is.
double truncate2(double value)
{
    return std::trunc(value * 100.0) / 100.0;
}

// A whole value gets ".0", so 1 reads "1.0"; text with an exponent is left alone, as a suffix
// there would spoil the number.
QString shortest(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
    return text;
}

}  // namespace

namespace {

constexpr int kMaxFileNameBytes = 255;
// Set aside before a name is cut. The highest number tried, 100000, takes 9 of these 12 bytes with
// its blank and brackets.
constexpr int kSuffixRoom = 12;        // " (NNNNNNNN)"
constexpr int kMaxExtensionChars = 16;
constexpr int kMaxNumbered = 100000;

// Takes a whole code point, so letters beyond the first 65536 are judged as letters and not as two
// surrogate halves.
bool keptInName(char32_t c)
{
    return QChar::isLetterOrNumber(c) || QChar::isMark(c) || c == U' ' || c == U'.' || c == U'_' || c == U'-'
        || c == U'(' || c == U')';
}

QString trimmedName(const QString& name)
{
    qsizetype from = 0;
    qsizetype to = name.size();
    const auto edge = [](QChar c) { return c == QLatin1Char('.') || c == QLatin1Char(' '); };
    while (from < to && edge(name.at(from))) ++from;
    while (to > from && edge(name.at(to - 1))) --to;
    return name.mid(from, to - from);
}

// Drops whole code points from the end until the UTF-8 form fits `bytes`.
QString fitBytes(const QString& text, int bytes)
{
    // Working on code points means a cut cannot split a surrogate pair or a UTF-8 sequence: "éa"
    // takes three bytes, and fitted to two it leaves "é".
    QList<uint> points = text.toUcs4();
    QString out = text;
    while (!points.isEmpty() && out.toUtf8().size() > bytes) {
        points.removeLast();
        out = QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size());
    }
    return out;
}

QString downloadFolder(const QString& folder)
{
    const QString dir = folder.isEmpty() ? DocumentUtil::downloadDirectory() : QDir::cleanPath(folder);
    if (!QDir().mkpath(dir)) throw std::runtime_error("cannot create the download folder");
    return dir;
}

// dir/fileName, checked to stay directly inside dir.
QString inside(const QString& dir, const QString& fileName)
{
    const QString path = QDir::cleanPath(dir + QLatin1Char('/') + fileName);
    // cleanPath has already folded "..", so the comparison sees the real parent in the text: with
    // dir "/d", the name "a/b" gives the parent "/d/a" and is refused.
    if (QFileInfo(path).absolutePath() != QFileInfo(dir).absoluteFilePath())
        throw std::runtime_error("download path outside its folder");
    return path;
}

}  // namespace

QString DocumentUtil::safeFileName(const QString& name, const QString& extension)
{
    QString kept;
    bool blank = false;
    // Composed first, so an "e" followed by a separate acute accent becomes one letter of two
    // bytes instead of three.
    for (const uint c : name.normalized(QString::NormalizationForm_C).toUcs4()) {
        if (!keptInName(c)) continue;
        // A blank is only noted here and written before the next kept character. Runs shrink to
        // one and blanks at the ends vanish: "a / b" becomes "a b".
        if (c == U' ') {
            blank = true;
            continue;
        }
        if (blank && !kept.isEmpty()) kept.append(QLatin1Char(' '));
        blank = false;
        const char32_t point = c;
        kept.append(QString::fromUcs4(&point, 1));
    }
    QString base = trimmedName(kept);

    QString ext;
    for (const uint c : extension.normalized(QString::NormalizationForm_C).toUcs4()) {
        // Dots are dropped as well, so "tar.gz" becomes "targz" and the single dot is the one put
        // in front below.
        if (!QChar::isLetterOrNumber(c) || ext.size() >= kMaxExtensionChars) continue;
        const char32_t point = c;
        ext.append(QString::fromUcs4(&point, 1));
    }
    if (!ext.isEmpty()) ext.prepend(QLatin1Char('.'));

    // With ".pdf" the base may take 255 - 12 - 4 = 239 bytes. Trimmed again because the cut can
    // leave a blank or dot at the end.
    base = trimmedName(fitBytes(base, kMaxFileNameBytes - kSuffixRoom - static_cast<int>(ext.toUtf8().size())));
    if (base.isEmpty()) base = QStringLiteral("download");
    return base + ext;
}

QString DocumentUtil::numberedFileName(const QString& fileName, int n)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot in first place starts a hidden name, not an extension: ".notes" becomes ".notes (2)",
    // while "a.tar.gz" becomes "a.tar (2).gz".
    const bool hasExtension = dot > 0;
    const QString stem = hasExtension ? fileName.left(dot) : fileName;
    const QString ext = hasExtension ? fileName.mid(dot) : QString();
    return QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(ext);
}

QString DocumentUtil::downloadDirectoryPath()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty()) throw std::runtime_error("no application data directory");
    return QDir::cleanPath(data) + QStringLiteral("/downloads");
}

QString DocumentUtil::downloadDirectory()
{
    const QString dir = downloadDirectoryPath();
    if (!PrivateFiles::makeFolder(QFileInfo(dir).path()) || !PrivateFiles::makeFolder(dir))
        throw std::runtime_error("cannot create the download folder");
    return dir;
}

bool DocumentUtil::removeDownloads(const QString& kept)
{
    const QString root = downloadDirectoryPath();
    // If a link stands in the folder's place, the listing below would act on the files of the
    // folder it points to, so the path goes to removeFolder whole.
    if (kept.isEmpty() || !QFileInfo(root).isDir() || QFileInfo(root).isSymLink())
        return PrivateFiles::removeFolder(root);
    bool removed = true;
    // Without Hidden and System the listing would pass over leftover ".download-" parts and broken
    // links, and the result would claim they were gone.
    const QFileInfoList entries =
        QDir(root).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // Just a real folder is spared; a file or link with the kept name is removed.
        if (entry.fileName() == kept && entry.isDir() && !entry.isSymLink()) continue;
        // The &= keeps the loop going after a failure. isDir follows links, so a link to a folder
        // needs the second test to be removed as a file.
        removed &= entry.isDir() && !entry.isSymLink() ? PrivateFiles::removeFolder(entry.filePath())
                                                         : QFile::remove(entry.filePath());
    }
    return removed;
}

QString DocumentUtil::getDocumentDownloadPath(const DocumentModel& document, const QString& folder)
{
    const QString dir = downloadFolder(folder);
    const QString fileName = safeFileName(document.name, document.extension);
    for (int n = 1; n <= kMaxNumbered; ++n) {
        const QString path = inside(dir, n == 1 ? fileName : numberedFileName(fileName, n));
        // exists() follows links and reports a dangling one as missing; the second test makes its
        // name count as taken.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return path;
    }
    throw std::runtime_error("no free download name");
}

QString DocumentUtil::getDocumentCachePath(const DocumentModel& document)
{
    const QString dir = downloadDirectory() + QStringLiteral("/cache");
    if (!PrivateFiles::makeFolder(dir)) throw std::runtime_error("cannot create the cache folder");
    // Takes no free-name search: documents whose safe names are equal share one path.
    return inside(dir, safeFileName(document.name, document.extension));
}

QString DocumentUtil::getFileExtension(const QString& path)
{
    return path.split(QLatin1Char('.')).last();
}

QString DocumentUtil::readableSize(qint64 n)
{
    if (n < 1024) return QString::number(n) + QStringLiteral("bytes");
    // Each unit starts from the value already cut: 1500000 gives 1464.84, then 1.43, shown as
    // "1.43MB". 1048575 stays "1023.99KB".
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

void DocumentUtil::openPart(QFile& file, const QString& folder, SavedFor savedFor)
{
    // Created new (never through a link) with the permissions asked of the
    // system, which takes away what the umask forbids; never executable.
    const QFile::Permissions asked = savedFor == SavedFor::client
        ? QFile::ReadOwner | QFile::WriteOwner
        : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    // Made absolute so that the part's path does not depend on the working folder.
    const QString dir = QFileInfo(folder).absoluteFilePath();
    for (int attempt = 0;; ++attempt) {
        file.setFileName(dir + QStringLiteral("/.download-%1.part").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, asked)) return;
        // A clash of names is tried again, 17 times in all; a folder that does not exist ends it
        // at the first failure.
        if (attempt >= 16 || !QFileInfo(dir).isDir()) throw std::runtime_error("cannot open the download target");
    }
}

QString DocumentUtil::placePart(const QString& part, const QString& path)
{
    const QFileInfo target(path);
    const QString dir = target.absolutePath();
    QFile file(part);
    // Within one folder the move can be a plain rename; QFile::rename may otherwise fall back to
    // copying, which can stop half way.
    if (QFileInfo(part).absolutePath() != dir) {
        file.remove();
        throw std::runtime_error("the download is not beside its target");
    }
    const auto discard = [&file](const char* why) {
        file.remove();
        throw std::runtime_error(why);
    };
    // A rename that never replaces what is there: the first free name.
    for (int n = 1; n <= kMaxNumbered; ++n) {
        const QString candidate = dir + QLatin1Char('/') + (n == 1 ? target.fileName() : numberedFileName(target.fileName(), n));
        if (QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink()) continue;
        // QFile::rename returns false when the target exists, so a failure is looked into: a name
        // just taken moves the search on, anything else removes the part and throws.
        if (!file.rename(candidate)) {
            if (QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink()) continue;  // taken meanwhile
            discard("cannot save the download");
        }
        return candidate;
    }
    discard("no free download name");
    // Not reached, since discard has thrown.
    return {};
}

QString DocumentUtil::saveDocument(const QString& path, const QByteArray& data, SavedFor savedFor)
{
    // Written in full under a hidden temporary name, then moved to a free
    // name.
    QFile file;
    openPart(file, QFileInfo(path).absolutePath(), savedFor);
    // Flushed here because buffered data may fail to reach the disk after write has accepted it; a
    // full disk then shows up before the file gets its final name.
    if (file.write(data) != data.size() || !file.flush()) {
        file.close();
        file.remove();
        throw std::runtime_error("cannot write the download");
    }
    file.close();
    return placePart(file.fileName(), path);
}
