#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The documents a fax may carry: PDF files, TIFF, JPEG and PNG images and
// Word and Excel documents (the service turns them into fax pages). Each is
// checked when picked by its content, the name's extension (any case)
// deciding which check applies: a PDF must start as one, a TIFF with its
// byte-order header, a JPG/JPEG or PNG must be a JPEG or PNG image that
// decodes, a DOC or XLS must be a compound file, a DOCX or XLSX a ZIP
// archive holding the document's or the workbook's main part. At most six,
// each at most 6 MiB. JPG, JPEG and PNG images are sent as JPEG copies 826
// pixels wide, made in the temporary directory under a name of their own
// and readable by their owner only; every other document is sent as picked.
namespace FaxAttachment {

constexpr int kMaxFiles = 6;
constexpr qint64 kMaxBytes = 6291456;

enum class Kind { pdf, image, tiff, word, spreadsheet, refused };

// What `path` is, read from its content (the extension decides which check).
Kind kindOf(const QString& path);
// Whether the name ends in .jpg, .jpeg or .png (any case).
bool isImageName(const QString& path);
// The extensions accepted, in upper case, in the order the form names them.
const QStringList& extensions();
// The file dialog's name filter: the extensions above, lower and upper case.
QString nameFilter();

// The fax copy of an image (nothing else made on the way is left behind).
// Throws std::runtime_error when the copy cannot be made.
struct Prepared {
    QString path;
};
Prepared prepareImage(const QString& path);

}  // namespace FaxAttachment
