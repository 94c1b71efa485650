/*
 * Decides whether a picked file may be faxed and makes the copy that is sent for an image.
 * kindOf() picks a check by the extension and then reads the content: a signature at the start, a
 * full picture test, or a named part inside a ZIP archive. prepareImage() compresses where needed,
 * resizes, restricts access to the result and removes the other files it made. It reports failure
 * by throwing, while kindOf() answers refused.
 */
#include "ui/fax/fax_attachment.h"

#include "utils/image_util.h"
#include "utils/picture_file.h"
#include "utils/private_files.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace {

QString upperExtension(const QString& path)
{
    return QFileInfo(path).suffix().toUpper();
}

const QByteArray kPdf = QByteArrayLiteral("%PDF-");
// QByteArrayLiteral takes its length from the array, so the zero byte counts and all four bytes
// are compared.
const QByteArray kTiffIntel = QByteArrayLiteral("II*\x00");
const QByteArray kTiffMotorola = QByteArrayLiteral("MM\x00*");
const QByteArray kCompoundFile = QByteArrayLiteral("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1");
const QByteArray kZipEntry = QByteArrayLiteral("PK\x03\x04");
const QByteArray kZipEnd = QByteArrayLiteral("PK\x05\x06");
const QByteArray kZipDirectoryEntry = QByteArrayLiteral("PK\x01\x02");

// Reads `width` bytes from the highest down: the bytes 34 12 (hex) with width 2 give 0x12 first,
// then 0x1234. The caller must make sure that at + width lies inside the array.
quint32 littleEndian(const QByteArray& bytes, qsizetype at, int width)
{
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

QByteArray head(QFile& file, int bytes)
{
    file.seek(0);
    return file.read(bytes);
}

// Whether `file` is a ZIP archive whose central directory lists `part`.
bool zipHolds(QFile& file, const QByteArray& part)
{
    if (!head(file, 4).startsWith(kZipEntry)) return false;
    // The end record is within the last 22 bytes plus a comment of at most 64 KiB.
    const qint64 size = file.size();
    // 22 + 65535 is 65557 bytes, so a file of 100000 bytes is read from 34443 on, and a file
    // shorter than 65557 bytes from its start.
    const qint64 tailStart = qMax<qint64>(0, size - (22 + 0xffff));
    file.seek(tailStart);
    const QByteArray tail = file.read(size - tailStart);
    // The search runs from the back, since the same four bytes may also occur earlier, in the
    // packed data. The 22 fixed bytes must all be there, because the fields below are read at up
    // to end + 19.
    const qsizetype end = tail.lastIndexOf(kZipEnd);
    if (end < 0 || end + 22 > tail.size()) return false;
    const quint32 entries = littleEndian(tail, end + 10, 2);
    const quint32 directorySize = littleEndian(tail, end + 12, 4);
    const quint32 directoryOffset = littleEndian(tail, end + 16, 4);
    // The directory has to end at or before the end record. The sum is made in 64 bits, as two
    // 32-bit values could wrap round and pass; the test also keeps the read below within the
    // file's size.
    if (qint64(directoryOffset) + directorySize > tailStart + end) return false;
    file.seek(directoryOffset);
    const QByteArray directory = file.read(directorySize);
    if (directory.size() != qsizetype(directorySize)) return false;
    qsizetype at = 0;
    for (quint32 n = 0; n < entries; ++n) {
        // Each entry has 46 fixed bytes, so the lengths at 28, 30 and 32 are read only once these
        // are known to be present.
        if (at + 46 > directory.size() || directory.mid(at, 4) != kZipDirectoryEntry) return false;
        const quint32 nameLength = littleEndian(directory, at + 28, 2);
        const quint32 extraLength = littleEndian(directory, at + 30, 2);
        const quint32 commentLength = littleEndian(directory, at + 32, 2);
        if (at + 46 + nameLength > directory.size()) return false;
        if (directory.mid(at + 46, nameLength) == part) return true;
        // Steps over the three variable parts to the next entry. A 17-character name with no extra
        // field or comment moves `at` on by 63.
        at += 46 + nameLength + extraLength + commentLength;
    }
    return false;
}

}  // namespace

// Goes by the name alone; the file need not exist.
bool FaxAttachment::isImageName(const QString& path)
{
    const QString ext = upperExtension(path);
    return ext == QStringLiteral("JPG") || ext == QStringLiteral("JPEG") || ext == QStringLiteral("PNG");
}

const QStringList& FaxAttachment::extensions()
{
    // Upper case, because kindOf() looks up the result of upperExtension() here. An extension
    // added to this list also needs a branch in kindOf(), which otherwise refuses it.
    static const QStringList all{QStringLiteral("PDF"), QStringLiteral("TIF"),  QStringLiteral("TIFF"),
                                 QStringLiteral("JPG"), QStringLiteral("JPEG"), QStringLiteral("PNG"),
                                 QStringLiteral("DOC"), QStringLiteral("DOCX"), QStringLiteral("XLS"),
                                 QStringLiteral("XLSX")};
    return all;
}

QString FaxAttachment::nameFilter()
{
    QStringList patterns;
    // Gives both spellings in turn: "*.pdf *.PDF *.tif *.TIF" and so on.
    for (const QString& ext : extensions())
        patterns << QStringLiteral("*.") + ext.toLower() << QStringLiteral("*.") + ext;
    return patterns.join(QLatin1Char(' '));
}

FaxAttachment::Kind FaxAttachment::kindOf(const QString& path)
{
    const QFileInfo info(path);
    // Folders, missing files and files that cannot be read stop here, before anything is opened.
    if (!info.isFile() || !info.isReadable()) return Kind::refused;
    const QString ext = upperExtension(path);
    if (!extensions().contains(ext)) return Kind::refused;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return Kind::refused;
    // Eight bytes cover the longest signature. A shorter file gives a shorter array, which fails
    // startsWith() and is refused.
    const QByteArray start = head(file, 8);
    if (ext == QStringLiteral("PDF")) return start.startsWith(kPdf) ? Kind::pdf : Kind::refused;
    if (ext == QStringLiteral("TIF") || ext == QStringLiteral("TIFF"))
        return start.startsWith(kTiffIntel) || start.startsWith(kTiffMotorola) ? Kind::tiff : Kind::refused;
    if (isImageName(path)) {
        // The picture test takes the path, not this open file, so the file is closed first.
        file.close();
        return PictureFile::isPicture(path) ? Kind::image : Kind::refused;
    }
    if (ext == QStringLiteral("DOC")) return start.startsWith(kCompoundFile) ? Kind::word : Kind::refused;
    if (ext == QStringLiteral("XLS")) return start.startsWith(kCompoundFile) ? Kind::spreadsheet : Kind::refused;
    if (ext == QStringLiteral("DOCX"))
        return zipHolds(file, QByteArrayLiteral("word/document.xml")) ? Kind::word : Kind::refused;
    if (ext == QStringLiteral("XLSX"))
        return zipHolds(file, QByteArrayLiteral("xl/workbook.xml")) ? Kind::spreadsheet : Kind::refused;
    return Kind::refused;
}

FaxAttachment::Prepared FaxAttachment::prepareImage(const QString& path)
{
    QStringList made;
    // Removes what was made so far except `keep`. removePrepared() is tried first, and a plain
    // remove follows where it returns false.
    const auto dropMade = [&made](const QString& keep) {
        for (const QString& file : made)
            if (file != keep && !ImageUtil::removePrepared(file)) QFile::remove(file);
    };
    try {
        QString source = path;
        if (const auto percent = ImageUtil::faxCompressionPercent(QFileInfo(path).size())) {
            const QString compressed = ImageUtil::compressImage(path, *percent);
            // compressImage() may hand back the path it was given. That is the user's own file and
            // must not enter `made`, or dropMade() would delete it.
            if (compressed != path) {
                made << compressed;
                source = compressed;
            }
        }
        const std::optional<QString> resized = ImageUtil::resizeImage(source);
        if (!resized) throw std::runtime_error("the image cannot be decoded");
        // Listed before access is restricted, so a failure there removes this copy too.
        made << *resized;
        // The copy has a folder of its own, readable by the owner only, so
        // no other image of the same name can take its place.
        const QString target = *resized;
        if (!PrivateFiles::restrictFile(target)) throw std::runtime_error("cannot restrict the fax copy of an image");
        dropMade(target);
        return Prepared{target};
    } catch (...) {
        // An empty name matches none of the files made, so they are all removed before the
        // exception goes on to the caller.
        dropMade(QString());
        throw;
    }
}
