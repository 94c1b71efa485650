#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The documents a fax may carry: PDF files and JPG, JPEG or PNG images, each
// checked when picked (a PDF must start as one, an image must decode), at
// most six, each at most 6 MiB. Images are sent as JPEG copies 826 pixels
// wide, made in the temporary directory under a name of their own and
// readable by their owner only.
namespace FaxAttachment {

constexpr int kMaxFiles = 6;
constexpr qint64 kMaxBytes = 6291456;

enum class Kind { pdf, image, refused };

// What `path` is, read from its content (the extension decides which check).
Kind kindOf(const QString& path);
// Whether the name ends in .jpg, .jpeg or .png (any case).
bool isImageName(const QString& path);
// The file dialog's name filter: the kinds above.
QString nameFilter();

// The fax copy of an image (nothing else made on the way is left behind).
// Throws std::runtime_error when the copy cannot be made.
struct Prepared {
    QString path;
};
Prepared prepareImage(const QString& path);

}  // namespace FaxAttachment
