#pragma once

#include "support/loopback_https_server.h"
#include "support/wait.h"
#include "ui/media_manager/media_fetch_error.h"
#include "ui/media_manager/media_manager.h"
#include "ui/media_manager/media_manager_impl.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QHostAddress>
#include <QTimer>

#include <vector>

#include <memory>
#include <optional>

// The answer of one MediaManager call, waited for on the event loop.
struct MediaOutcome {
    // Empty until the callback has run, so a wait that timed out differs from a failed fetch.
    std::optional<Result<QString>> result;

    bool ok() const { return result && result->isSuccess(); }
    QString path() const { return ok() ? result->value() : QString(); }
    // Gives nullopt for no answer, for success and for an error that is not a MediaFetchError;
    // check ok() to tell success apart.
    std::optional<MediaFetchError::Kind> kind() const
    {
        if (!result || result->isSuccess()) return std::nullopt;
        const MediaFetchError* e = result->getError().as<MediaFetchError>();
        if (!e) return std::nullopt;
        return e->kind();
    }
};

inline MediaOutcome fetchMedia(MediaManager& manager, const QString& id, const QString& type, const QString& url)
{
    // Shared with the callback, which may still run after the wait has given up and this function
    // has returned.
    auto outcome = std::make_shared<MediaOutcome>();
    manager.getAwsS3Resource(id, type, url, [outcome](const Result<QString>& r) { outcome->result = r; });
    waitUntil([&] { return outcome->result.has_value(); }, 20000);
    return *outcome;
}

inline std::optional<QString> cachedMedia(MediaManager& manager, const QString& id, const QString& type)
{
    // A separate flag, because nullopt is itself a valid answer: not cached.
    auto answered = std::make_shared<bool>(false);
    auto path = std::make_shared<std::optional<QString>>();
    manager.getCachedResource(id, type, [answered, path](std::optional<QString> p) {
        *path = p;
        *answered = true;
    });
    waitUntil([&] { return *answered; });
    return *path;
}

// Files in `folder` and its subfolders, hidden ones included.
inline QStringList filesUnder(const QString& folder)
{
    QStringList out;
    const QDir dir(folder);
    // Without NoDotAndDotDot the recursion would enter "." and never end.
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (info.isDir()) out << filesUnder(info.absoluteFilePath());
        else out << info.absoluteFilePath();
    }
    return out;
}

// A MediaManager that answers what the test says, when the test says.
class FakeMediaManager : public MediaManager {
public:
    struct Fetch {
        QString id, type, url;
        Done done;
        bool askedByUser = false;
    };

    void getCachedResource(const QString& id, const QString&, PathAnswer answer) override
    {
        ++cachedAsked;
        const std::optional<QString> path = cached.contains(id) ? std::optional<QString>(cached.value(id)) : std::nullopt;
        QTimer::singleShot(0, [answer, path] { answer(path); });
    }
    void getAwsS3Resource(const QString& id, const QString& type, const QString& url, Done done,
                          bool askedByUser = false, const void* = nullptr) override
    {
        fetches.push_back({id, type, url, std::move(done), askedByUser});
        // The oldest fetch gets the automatic answer: with A already waiting, asking for B answers
        // A and leaves B queued.
        if (autoAnswer) answerNext(*autoAnswer);
    }
    // Answers the oldest waiting fetch.
    void answerNext(const Result<QString>& result)
    {
        if (fetches.empty()) return;
        // Copied out before the erase destroys the entry that holds it.
        Done done = fetches.front().done;
        fetches.erase(fetches.begin());
        // Counts when the answer is scheduled, before `done` has run.
        ++answered;
        QTimer::singleShot(0, [done, result] { done(result); });
    }

    QHash<QString, QString> cached;
    std::vector<Fetch> fetches;
    std::optional<Result<QString>> autoAnswer;
    int cachedAsked = 0;
    int answered = 0;
};

inline Result<QString> mediaFailure(MediaFetchError::Kind kind)
{
    return Result<QString>::error(AppError::of(MediaFetchError(kind, QStringLiteral("test"))));
}
