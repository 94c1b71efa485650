#pragma once

#include <QMap>
#include <QString>

// How one request is sent.
struct RequestOptions {
    // Base address; empty means the main API base.
    QString baseUrl;
    // Added over the common headers: a header of the same name wins.
    QMap<QString, QString> headers;
    // Adds the bearer header of the stored token.
    bool requireAuth = true;
    // False for requests that carry payment data: nothing of them is logged.
    bool logged = true;
    // The answer is a document to save (a download): it may be as large as
    // NetworkHandler::kMaxDocumentBytes instead of kMaxAnswerBytes.
    bool document = false;
    // For a document: the folder its 2xx answer is written to as it arrives
    // (a hidden ".part" file, see DocumentPart), instead of being held in
    // memory; the answer hands the complete file over in
    // HttpResponse::partPath. Owner-only unless `partForUser`.
    QString partFolder;
    bool partForUser = false;
};
