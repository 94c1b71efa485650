#pragma once

#include "data/network/http_response.h"
#include "domain/exceptions/app_error.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>

// The response rule the REST clients of the data domains share: the
// endpoint's success status runs the handler; any other status fails with
// the ServerException built from the answer's JSON object (or, where asked,
// the validation text of a 400). 401 answers reach this rule only after the
// transport's recovery (BaseApi::sendWithRecovery) gave up. Errors thrown by
// the handler (a malformed answer, a file that cannot be written) fail the
// call too.
class ResponseRule {
public:
    using Handle = std::function<void(const HttpResponse&)>;
    using OnFailure = std::function<void(const AppError&)>;
    using OnResponse = std::function<void(const HttpResponse&)>;

    // `errorPath` is the path the exception names (a pattern, never values).
    // With `validationOn400`, a 400 fails with ServerException::validationError.
    static OnResponse expect(int successStatus, const QString& errorPath, Handle handle, OnFailure failed,
                             bool validationOn400 = false);

    // The answer body as a JSON object / list; TypeError otherwise.
    static QJsonObject object(const HttpResponse& response);
    static QJsonArray list(const HttpResponse& response);
    // The "items" list of an answer object.
    static QJsonArray items(const HttpResponse& response);
};
