#include "ui/fax/fax_attachment.h"

#include "utils/image_util.h"
#include "utils/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryFile>

#include <filesystem>
#include <stdexcept>

namespace {

QString upperExtension(const QString& path)
{
    return QFileInfo(path).suffix().toUpper();
}

}  // namespace

bool FaxAttachment::isImageName(const QString& path)
{
    const QString ext = upperExtension(path);
    return ext == QStringLiteral("JPG") || ext == QStringLiteral("JPEG") || ext == QStringLiteral("PNG");
}

QString FaxAttachment::nameFilter()
{
    return QStringLiteral("*.pdf *.PDF *.jpg *.JPG *.jpeg *.JPEG *.png *.PNG");
}

FaxAttachment::Kind FaxAttachment::kindOf(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) return Kind::refused;
    if (upperExtension(path) == QStringLiteral("PDF")) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return Kind::refused;
        return file.read(5) == QByteArrayLiteral("%PDF-") ? Kind::pdf : Kind::refused;
    }
    if (isImageName(path)) {
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        if (!reader.canRead()) return Kind::refused;
        const QSize size = reader.size();
        if (size.isValid() && (size.width() <= 0 || size.height() <= 0)) return Kind::refused;
        return Kind::image;
    }
    return Kind::refused;
}

FaxAttachment::Prepared FaxAttachment::prepareImage(const QString& path)
{
    QStringList made;
    const auto dropMade = [&made](const QString& keep) {
        for (const QString& file : made)
            if (file != keep && !ImageUtil::removePrepared(file)) QFile::remove(file);
    };
    try {
        QString source = path;
        if (const auto percent = ImageUtil::faxCompressionPercent(QFileInfo(path).size())) {
            const QString compressed = ImageUtil::compressImage(path, *percent);
            if (compressed != path) {
                made << compressed;
                source = compressed;
            }
        }
        const std::optional<QString> resized = ImageUtil::resizeImage(source);
        if (!resized) throw std::runtime_error("the image cannot be decoded");
        made << *resized;
        // The shared name of the prepared copy is taken by the next image of
        // the same name: the copy moves to a name of its own.
        QTemporaryFile unique(QDir(QDir::tempPath()).filePath(QFileInfo(path).completeBaseName().left(60)
                                                              + QStringLiteral("_fax_XXXXXX.jpg")));
        unique.setAutoRemove(false);
        if (!unique.open()) throw std::runtime_error("cannot create the fax copy of an image");
        const QString target = unique.fileName();
        unique.close();
        made << target;
        std::error_code error;
        std::filesystem::rename(QFile::encodeName(*resized).toStdString(), QFile::encodeName(target).toStdString(),
                                error);
        if (error) throw std::runtime_error("cannot move the fax copy of an image");
        made.removeAll(*resized);
        ImageUtil::removePrepared(*resized);  // its folder, now empty
        if (!PrivateFiles::restrictFile(target)) throw std::runtime_error("cannot restrict the fax copy of an image");
        dropMade(target);
        return Prepared{target};
    } catch (...) {
        dropMade(QString());
        throw;
    }
}
