#include "data/api/audio_stream_reply.h"

#include "utils/document_util.h"

QString AudioStreamReply::save(const QByteArray& audio, const DocumentModel& document, const QString& folder)
{
    const QString path = folder.isEmpty() ? DocumentUtil::getDocumentCachePath(document)
                                          : DocumentUtil::getDocumentDownloadPath(document, folder);
    return DocumentUtil::saveDocument(path, audio);
}
