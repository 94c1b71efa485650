#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// An HTTP answer as the REST clients see it.
struct HttpResponse {
    int statusCode = 0;
    // The body decoded as text: UTF-8 for application/json without a charset,
    // the named character set when there is one, Latin-1 otherwise.
    QString body;
    // The body as it arrived, for downloads.
    QByteArray rawBody;
    // For a document written to its folder as it arrived: the complete file
    // (rawBody stays empty). The answer's handler moves it where it belongs;
    // whatever is left at this path once the handler returns is removed.
    QString partPath;
    // Header names in lower case; repeated headers joined with "\n" for
    // "set-cookie" and ", " otherwise.
    QHash<QString, QString> headers;
    // The access token the request carried as its bearer credential; empty
    // when it carried none. Used by the 401 recovery, never logged.
    QString sentAccessToken;
};
