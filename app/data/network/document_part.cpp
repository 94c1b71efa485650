#include "data/network/document_part.h"

#include <utility>

DocumentPart::DocumentPart(QString folder, DocumentUtil::SavedFor savedFor)
    : folder_(std::move(folder)), savedFor_(savedFor)
{
}

DocumentPart::~DocumentPart()
{
    discard();
}

bool DocumentPart::write(const QByteArray& bytes)
{
    if (failed_) return false;
    try {
        if (!file_.isOpen()) DocumentUtil::openPart(file_, folder_, savedFor_);
    } catch (...) {
        failed_ = true;
        file_.setFileName(QString());
        return false;
    }
    // Each piece reaches the file as it comes: what arrived is on disk, not
    // in a buffer of ours, and a full disk is found at the piece it refused.
    if (file_.write(bytes) != bytes.size() || !file_.flush()) {
        discard();
        return false;
    }
    size_ += bytes.size();
    return true;
}

bool DocumentPart::complete()
{
    if (failed_) return false;
    if (!file_.isOpen()) return size_ == 0 && write(QByteArray()) && complete();
    if (!file_.flush()) {
        discard();
        return false;
    }
    file_.close();
    return true;
}

void DocumentPart::discard()
{
    if (file_.isOpen()) file_.close();
    if (!file_.fileName().isEmpty()) QFile::remove(file_.fileName());
    file_.setFileName(QString());
    failed_ = true;
}
