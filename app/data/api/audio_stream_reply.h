#pragma once

#include "domain/models/document_model.h"

#include <QByteArray>
#include <QString>

// Where the audio of a recording or voicemail stream is written: inside the
// folder the user chose, or else in the client's audio cache folder
// (downloads/cache), under the document's name; an existing file is never
// replaced (the next free name is taken). A file in the user's folder follows
// the user's umask; one in the cache is owner-only.
class AudioStreamReply {
public:
    // Where the audio goes (the next free name beside it when taken). Throws
    // when the folder cannot be made.
    static QString targetOf(const DocumentModel& document, const QString& folder);
};
