#pragma once

#include "domain/models/document_model.h"

#include <QByteArray>
#include <QString>

// Download paths in the application data directory, and the extension and
// readable size of local files.
class DocumentUtil {
public:
    // <application data directory>/<name><extension>. Names come from server
    // data, so only letters, digits, '.', '_' and '-' are kept, and the path
    // never leaves the directory. Creates the directory; throws when the
    // platform has none.
    static QString getDocumentDownloadPath(const DocumentModel& document);
    // The text after the last '.'; the whole path when it has none.
    static QString getFileExtension(const QString& path);
    // 512bytes, 1.5KB, 1.43MB, 1.0GB. Throws when the file does not exist.
    static QString getFileSize(const QString& path);
    // Formats a byte count the way getFileSize does.
    static QString readableSize(qint64 bytes);
    // Writes a downloaded file in one piece: on any failure the file at
    // `path` is left as it was, never half written. Throws on failure.
    static void saveDocument(const QString& path, const QByteArray& data);
    // The file name that getDocumentDownloadPath uses.
    static QString safeFileName(const QString& name);
};
