#pragma once

#include "data/network/http_response.h"
#include "data/network/network_handler.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

// The response rule of the REST clients: the endpoint's success status is
// read by the client; any other status (a 401 that the token refresh did
// not recover included) fails with a ServerException built from the answer
// decoded as a JSON object. An answer that cannot be decoded, or that the
// client cannot read, fails with that error.
class ApiReply {
public:
    using Handle = std::function<void(const HttpResponse&)>;
    using OnFailure = NetworkHandler::OnFailure;

    // `path` is the route's pattern (never the values). With
    // `validationStatus`, that status fails with ServerException::
    // validationError (the service's validation texts) instead.
    static NetworkHandler::OnResponse expect(int successStatus, const QString& path, Handle handle, OnFailure failed,
                                             std::optional<int> validationStatus = std::nullopt);

    // The answer as a JSON object or list; TypeError otherwise.
    static QJsonObject decodeObject(const QString& body);
    static QJsonArray decodeArray(const QString& body);
    // The list under "items" of an answer object.
    static QJsonArray items(const QString& body);
};
