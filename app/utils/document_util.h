#pragma once

#include "domain/models/document_model.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// Download paths, and the extension and readable size of local files.
//
// Downloads live in a folder of their own, <application data>/downloads, so
// that no received name can reach the client's own files (the cache database,
// its journal, the error log). Names come from outside senders: see
// safeFileName. A download never replaces an existing file: the next free
// name "name (2).ext", "name (3).ext", … is taken instead.
//
// That folder, its cache and what they hold are the client's own copies of
// the signed-in account's documents: owner-only, and removed at sign-out. A
// file saved into a folder the user picked is the user's: it gets the
// permissions the user's umask gives new files.
class DocumentUtil {
public:
    // Whose a saved file is: the client's own copy, or the user's.
    enum class SavedFor { client, user };

    // <application data directory>/downloads; created, owner-only. Throws
    // when the platform has no application data directory.
    static QString downloadDirectory();
    // The same path, neither created nor checked. Throws as downloadDirectory().
    static QString downloadDirectoryPath();
    // Removes downloadDirectory() with everything in it (links are removed,
    // never followed), or everything in it but the folder named `kept`; true
    // when nothing else is left.
    static bool removeDownloads(const QString& kept = {});
    // A free path for the document, directly inside `folder` (a folder the
    // user chose) or, when it is empty, inside downloadDirectory(): the safe
    // name, or the first of "name (2).ext", "name (3).ext", … that no file
    // holds. Throws when there is no directory or no free name.
    static QString getDocumentDownloadPath(const DocumentModel& document, const QString& folder = QString());
    // The fixed path of a cached file (named after a stable id): the same
    // document always gives the same path, in downloadDirectory()/cache; a
    // file found there is the cached one. Throws as downloadDirectory().
    static QString getDocumentCachePath(const DocumentModel& document);
    // The text after the last '.'; the whole path when it has none.
    static QString getFileExtension(const QString& path);
    // 512bytes, 1.5KB, 1.43MB, 1.0GB. Throws when the file does not exist.
    static QString getFileSize(const QString& path);
    // Formats a byte count the way getFileSize does.
    static QString readableSize(qint64 bytes);
    // Writes a downloaded file in one piece (never half written, never
    // executable) at `path`, or at the next free name beside it when a file
    // appeared there meanwhile: an existing file is never replaced. A file
    // for the client is readable by its owner only; one for the user gets
    // what the umask leaves of read and write for all. Returns the path
    // written. Throws on failure, leaving nothing behind.
    static QString saveDocument(const QString& path, const QByteArray& data, SavedFor savedFor = SavedFor::client);
    // Opens a new hidden ".download-<random>.part" file inside `folder` for
    // writing, with the permissions saveDocument gives a file for
    // `savedFor`. Throws when none can be made.
    static void openPart(QFile& file, const QString& folder, SavedFor savedFor);
    // Moves the complete (closed) `part` to `path`, or to the next free name
    // beside it, never replacing a file; returns the path taken. Throws when
    // it cannot, removing the part.
    static QString placePart(const QString& part, const QString& path);
    // The file name for a document: letters and digits of every script, marks,
    // blanks, '.', '_', '-', '(' and ')' are kept (NFC); separators, controls
    // and anything else are dropped; leading and trailing dots and blanks go,
    // so the name is never hidden; an empty name becomes "download". The
    // extension keeps its letters and digits after one dot. The whole name
    // fits a file system's 255 bytes, with room for a " (N)" suffix.
    static QString safeFileName(const QString& name, const QString& extension = QString());
    // `fileName` ("a.pdf") with " (n)" before its extension: "a (2).pdf".
    static QString numberedFileName(const QString& fileName, int n);
};
