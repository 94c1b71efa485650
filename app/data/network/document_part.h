#pragma once

#include "utils/document_util.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// The file a downloaded document is written to while it arrives: a hidden
// ".part" file inside the folder it is saved to (see DocumentUtil::openPart),
// opened with the first bytes. It is removed when the download fails, is cut
// short or nobody takes it: whatever is still at its path when this object
// goes is deleted.
class DocumentPart {
public:
    DocumentPart(QString folder, DocumentUtil::SavedFor savedFor);
    ~DocumentPart();
    DocumentPart(const DocumentPart&) = delete;
    DocumentPart& operator=(const DocumentPart&) = delete;

    // Appends `bytes`; false (and nothing kept) when they cannot be written.
    bool write(const QByteArray& bytes);
    // Writes out and closes the file; false (and nothing kept) on failure.
    bool complete();
    // Removes the file.
    void discard();

    qint64 size() const { return size_; }
    // The file written; empty before the first byte and once discarded.
    QString path() const { return file_.fileName(); }

private:
    QString folder_;
    DocumentUtil::SavedFor savedFor_;
    QFile file_;
    qint64 size_ = 0;
    bool failed_ = false;
};
