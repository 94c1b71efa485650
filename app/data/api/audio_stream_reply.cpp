#include "data/api/audio_stream_reply.h"

#include "utils/document_util.h"

QString AudioStreamReply::save(const QByteArray& audio, const DocumentModel& document, const QString& folder)
{
    if (folder.isEmpty()) return DocumentUtil::saveDocument(DocumentUtil::getDocumentCachePath(document), audio);
    return DocumentUtil::saveDocument(DocumentUtil::getDocumentDownloadPath(document, folder), audio,
                                      DocumentUtil::SavedFor::user);
}
