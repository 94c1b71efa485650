#pragma once

#include "data/converters/json_fields.h"
#include "data/network/http_response.h"
#include "data/network/network_handler.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class BaseApi;
struct DocumentModel;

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

    // Every entry of `list` read as an object (TypeError naming `what`
    // otherwise) and made into a model by `convert`, in order.
    template <class Convert>
    static auto objects(const QJsonArray& list, const QString& what, Convert convert)
    {
        QList<std::decay_t<std::invoke_result_t<Convert&, const QJsonObject&>>> models;
        models.reserve(list.size());
        for (const QJsonValue& item : list) models.append(convert(JsonFields::object(item, what)));
        return models;
    }

    // GET with the token recovery of `baseApi`: a 401 refreshes the token
    // and the same request is sent once more; every other answer, and the
    // answer of the repeat whatever it is, reaches `onResponse`.
    static void getWithRecovery(BaseApi& baseApi, std::shared_ptr<NetworkHandler> network, const ApiRoute& route,
                                NetworkHandler::OnResponse onResponse, OnFailure failed,
                                RequestOptions options = {});

    // GET with the token recovery of a document (success 200, the response
    // rule with the route's pattern otherwise): its bytes are saved in the
    // downloads folder and `answer` gets the file's path.
    static void getDocument(BaseApi& baseApi, std::shared_ptr<NetworkHandler> network, const ApiRoute& route,
                            const DocumentModel& document, std::function<void(QString)> answer, OnFailure failed);
    // The same for the audio of a recording or voicemail, saved by
    // AudioStreamReply in `folder` (empty: the audio cache).
    static void getAudio(BaseApi& baseApi, std::shared_ptr<NetworkHandler> network, const ApiRoute& route,
                         const DocumentModel& document, const QString& folder, std::function<void(QString)> answer,
                         OnFailure failed);

    // GET with the token recovery of a list under "items" (success 200, the
    // response rule with `path` otherwise): `answer` gets its objects made
    // into models by `convert` (see objects).
    template <class Convert, class Answer>
    static void getItems(BaseApi& baseApi, std::shared_ptr<NetworkHandler> network, const ApiRoute& route,
                         const QString& path, const QString& what, Convert convert, Answer answer, OnFailure failed)
    {
        getWithRecovery(baseApi, std::move(network), route,
                        expect(
                            200, path,
                            [what, convert, answer](const HttpResponse& response) {
                                answer(objects(items(response.body), what, convert));
                            },
                            failed),
                        failed);
    }

private:
    // Where a downloaded document goes: `path`, or the next free name beside
    // it; a file for the user (in a folder the user chose) follows the
    // user's umask, one for the client is owner-only.
    struct SaveTarget {
        QString path;
        bool forUser = false;
    };
    // GET with the token recovery of a document (success 200, the response
    // rule with the route's pattern otherwise): the body is written beside
    // the target of `target` as it arrives and moved to it once complete;
    // `answer` gets the path taken. A download that fails leaves nothing.
    static void getSaved(BaseApi& baseApi, std::shared_ptr<NetworkHandler> network, const ApiRoute& route,
                         std::function<SaveTarget()> target, std::function<void(QString)> answer, OnFailure failed);
};
