/*
 * Picks the cache or the user's folder, leaving file names and folder creation to DocumentUtil.
 */
#include "data/api/audio_stream_reply.h"

#include "utils/document_util.h"

QString AudioStreamReply::targetOf(const DocumentModel& document, const QString& folder)
{
    if (folder.isEmpty()) return DocumentUtil::getDocumentCachePath(document);
    return DocumentUtil::getDocumentDownloadPath(document, folder);
}
