#include "utils/image_util.h"

#include "utils/document_util.h"
#include "utils/private_files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QUuid>

#include <cmath>
#include <filesystem>
#include <mutex>
#include <utility>
#include <stdexcept>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const QString& what)
{
    throw std::runtime_error(what.toStdString());
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) fail(QStringLiteral("[ImageUtil] cannot read %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

qint64 fileSize(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) fail(QStringLiteral("[ImageUtil] no such file: %1").arg(path));
    return info.size();
}

// Decodes by content, turned upright by its EXIF orientation; null when the
// bytes are not an image.
QImage decodeUpright(const QString& path)
{
    QByteArray bytes = readAll(path);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return reader.read();
}

QString writeJpeg(const QImage& image, const QString& source, const QString& suffix, int quality)
{
    const QString target = ImageUtil::temporaryPath(source, suffix);
    // Written to a fresh file of a random name next to the target and then
    // renamed to it, inside a folder nobody else writes to: a failed write
    // leaves no half file (and no folder).
    QTemporaryFile file(target + QStringLiteral(".XXXXXX"));
    if (!file.open()) {
        ImageUtil::removePrepared(target);
        fail(QStringLiteral("[ImageUtil] cannot write %1: %2").arg(target, file.errorString()));
    }
    const auto failWrite = [&](const QString& why) {
        file.close();
        file.remove();
        ImageUtil::removePrepared(target);
        fail(QStringLiteral("[ImageUtil] cannot write %1: %2").arg(target, why));
    };
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32))) failWrite(writer.errorString());
    if (!file.flush()) failWrite(file.errorString());
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(file.fileName()).toStdString(), QFile::encodeName(target).toStdString(),
                            error);
    if (error) failWrite(QString::fromStdString(error.message()));
    file.setAutoRemove(false);
    return target;
}

int roundHalfAway(double value)
{
    return static_cast<int>(std::lround(value));
}

const QString kLockSuffix = QStringLiteral(".lock");

// An open file held under an exclusive flock: the system releases the lock
// when the process ends, however it ends.
class HeldLock {
public:
    explicit HeldLock(int fd = -1) : fd_(fd) {}
    ~HeldLock()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    HeldLock(HeldLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    HeldLock& operator=(HeldLock&& other) noexcept
    {
        if (this != &other) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }

    bool held() const { return fd_ >= 0; }
    // Whether `path` is still this very file (not removed, nor replaced).
    bool isAt(const QString& path) const
    {
        struct stat mine {};
        struct stat there {};
        return fd_ >= 0 && ::fstat(fd_, &mine) == 0 && ::lstat(QFile::encodeName(path).constData(), &there) == 0 &&
               mine.st_dev == there.st_dev && mine.st_ino == there.st_ino;
    }

    // The lock of the file at `path` when no one holds it; an empty lock
    // when someone does or it cannot be opened.
    static HeldLock take(const QString& path)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return HeldLock();
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return HeldLock();
        }
        return HeldLock(fd);
    }

private:
    int fd_;
};

// This process's folder inside the prepared folder, <prepared>/<id>, and its
// lock <prepared>/<id>.lock, held while the process runs (put in place
// already held, before the folder is made): another copy of the program
// starting meanwhile leaves the folder alone. Made anew when the prepared
// folder was emptied (sign-out) or moved (another data
// folder).
QString ownFolder()
{
    static std::mutex mutex;
    static HeldLock lock;
    static QString folder;
    const std::lock_guard<std::mutex> guard(mutex);
    const QString prepared = ImageUtil::preparedFolder();
    if (QFileInfo(folder).absolutePath() == prepared && lock.isAt(folder + kLockSuffix) &&
        QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink())
        return folder;
    lock = HeldLock();
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString candidate = prepared + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::Id128);
        // Made and locked under a passing name, then renamed: a lock file
        // under its own name is held from its first moment. One that a
        // start-up removed meanwhile (not held yet) is not renamed.
        QByteArray passing = QFile::encodeName(candidate + QStringLiteral(".new-XXXXXX"));
        const int fd = ::mkostemp(passing.data(), O_CLOEXEC);
        if (fd < 0) continue;
        HeldLock taken(fd);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
            ::rename(passing.constData(), QFile::encodeName(candidate + kLockSuffix).constData()) != 0) {
            ::unlink(passing.constData());
            continue;
        }
        if (::mkdir(QFile::encodeName(candidate).constData(), 0700) != 0) {
            ::unlink(QFile::encodeName(candidate + kLockSuffix).constData());
            continue;
        }
        lock = std::move(taken);
        folder = candidate;
        return folder;
    }
    fail(QStringLiteral("[ImageUtil] cannot create this process's prepared folder"));
}

} // namespace

std::optional<ImageUtil::Compression> ImageUtil::mmsCompression(qint64 sizeBytes)
{
    if (sizeBytes <= kMmsMaxBytes) return std::nullopt;
    const int percent = roundHalfAway(static_cast<double>(kMmsMaxBytes) / static_cast<double>(sizeBytes) * 100.0);
    return Compression{percent, percent >= 30 ? 50 : percent};
}

std::optional<int> ImageUtil::faxCompressionPercent(qint64 sizeBytes)
{
    if (sizeBytes <= kFaxMaxBytes) return std::nullopt;
    return roundHalfAway(static_cast<double>(kFaxMaxBytes) / static_cast<double>(sizeBytes) * 100.0);
}

QString ImageUtil::preparedFolder()
{
    const QString folder = DocumentUtil::downloadDirectory() + QLatin1Char('/') + kPreparedFolderName;
    // A link in its place is removed itself (what it points at is not ours)
    // and the folder made anew: nothing is written, nor its modes changed,
    // through it.
    if (QFileInfo(folder).isSymLink() && !QFile::remove(folder))
        fail(QStringLiteral("[ImageUtil] cannot remove a link in the place of the prepared folder"));
    if (!PrivateFiles::makeFolder(folder)) fail(QStringLiteral("[ImageUtil] cannot create the prepared folder"));
    return folder;
}

QString ImageUtil::temporaryPath(const QString& source, const QString& suffix)
{
    static const QRegularExpression lastExtension(QStringLiteral("\\.[^.]+$"));
    QString base = QFileInfo(source).fileName();
    base.remove(lastExtension);
    // mkdtemp makes the folder new (never an existing one, never through a
    // link) and owner-only.
    QByteArray pattern = QFile::encodeName(ownFolder() + QStringLiteral("/XXXXXX"));
    if (!::mkdtemp(pattern.data())) fail(QStringLiteral("[ImageUtil] cannot create a folder for a prepared copy"));
    return QDir(QFile::decodeName(pattern)).filePath(base + suffix + QStringLiteral(".jpg"));
}

bool ImageUtil::isPrepared(const QString& path)
{
    if (path.isEmpty()) return false;
    try {
        const QString folder = QDir::cleanPath(DocumentUtil::downloadDirectoryPath() + QStringLiteral("/prepared"));
        const QString own = QFileInfo(QDir::cleanPath(path)).absolutePath();
        const QString process = QFileInfo(own).absolutePath();
        return QFileInfo(process).absolutePath() == folder;
    } catch (...) {
        return false;
    }
}

bool ImageUtil::removePrepared(const QString& path)
{
    if (!isPrepared(path)) return false;
    const QString own = QFileInfo(QDir::cleanPath(path)).absolutePath();
    QFile::remove(path);
    // The folder held this copy alone (and, while it was written, its
    // temporary file).
    QDir(own).removeRecursively();
    return !QFileInfo::exists(path) && !QFileInfo::exists(own);
}

bool ImageUtil::sweepPrepared()
{
    const QString prepared = DocumentUtil::downloadDirectoryPath() + QStringLiteral("/prepared");
    const QFileInfo info(prepared);
    if (info.isSymLink() || !info.exists()) return PrivateFiles::removeFolder(prepared);
    bool allGone = true;
    const QStringList names =
        QDir(prepared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString path = prepared + QLatin1Char('/') + name;
        if (name.endsWith(kLockSuffix) && !QFileInfo(path).isSymLink()) {
            // Taken only when the process that held it has ended: its folder
            // goes, then the lock.
            const HeldLock lock = HeldLock::take(path);
            if (!lock.held()) continue;
            if (!PrivateFiles::removeFolder(path.chopped(kLockSuffix.size())) || !QFile::remove(path)) allGone = false;
            continue;
        }
        // A folder with a lock beside it is its lock's to decide; anything
        // else (a folder whose lock is gone, a lock file never put in place,
        // a copy of an earlier layout) is no one's.
        if (QFileInfo::exists(path + kLockSuffix)) continue;
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink()) {
            if (!PrivateFiles::removeFolder(path)) allGone = false;
        } else if (!QFile::remove(path)) {
            allGone = false;
        }
    }
    return allGone;
}

QString ImageUtil::prepareImageToMMS(const QString& path)
{
    const auto compression = mmsCompression(fileSize(path));
    if (!compression) return path;
    return compressImage(path, compression->percent, compression->quality);
}

QString ImageUtil::prepareImageToFax(const QString& path)
{
    QString source = path;
    if (const auto percent = faxCompressionPercent(fileSize(path))) source = compressImage(path, *percent);
    return resizeImage(source).value_or(source);
}

QString ImageUtil::compressImage(const QString& path, int percent, int quality)
{
    const QImage image = decodeUpright(path);
    if (image.isNull()) return path;
    // Sized from the upright image, so a photo taken on its side keeps its
    // proportions.
    const int width = std::max(1, roundHalfAway(percent * image.width() / 100.0));
    const int height = std::max(1, roundHalfAway(percent * image.height() / 100.0));
    const QImage scaled = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return writeJpeg(scaled, path, QStringLiteral("_compressed"), quality);
}

std::optional<QString> ImageUtil::resizeImage(const QString& path)
{
    const QImage image = decodeUpright(path);
    if (image.isNull()) return std::nullopt;
    const int height = std::max(1, roundHalfAway(static_cast<double>(image.height()) * kFaxWidth / image.width()));
    const QImage scaled = image.scaled(kFaxWidth, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return writeJpeg(scaled, path, QStringLiteral("_resized"), kResizeQuality);
}
