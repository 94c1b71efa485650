#pragma once

#include "domain/result.h"

#include <QString>

#include <functional>
#include <optional>

// The file cache of message attachments: each attachment is fetched at most
// once into the signed-in account's own media folder and then read from
// there; requests for a file already on its way share that one fetch. Both
// operations answer later, on the event loop, never during the call.
class MediaManager {
public:
    using PathAnswer = std::function<void(std::optional<QString> path)>;
    using Done = std::function<void(const Result<QString>& path)>;

    virtual ~MediaManager() = default;

    // The path of the cached file of this id and type, when it exists; no
    // path otherwise and on any error.
    virtual void getCachedResource(const QString& id, const QString& type, PathAnswer answer) = 0;
    // The cached file when present; else the file fetched from `url` (a plain
    // GET without the service's credentials) and saved. Errors carry a
    // MediaFetchError. A large file is fetched only when `askedByUser`;
    // otherwise it fails with waitsForUser and its size where known.
    // `requester` stands for who asks (a tile's controller), for withdraw.
    virtual void getAwsS3Resource(const QString& id, const QString& type, const QString& url, Done done,
                                  bool askedByUser = false, const void* requester = nullptr) = 0;
    // The requests of `requester` are no longer wanted (its tile went away):
    // those still waiting for their turn are never answered, and a fetch
    // that nobody else waits for and the user did not ask for leaves the
    // queue. A transfer already running goes on and keeps its file.
    virtual void withdraw(const void* /*requester*/) {}
};
