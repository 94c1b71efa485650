/*
 * Resolves one tile's attachment to a file path and publishes it. Local media are answered during
 * the call; other media go through the MediaManager, whose answer comes later on the event loop.
 * Successful paths pass through emitPath, which remembers them before publishing. The callbacks
 * hold a weak reference to alive_, and dispose() drops that token, so late answers can tell that
 * the controller is finished.
 */
#include "ui/media_manager/media_bloc.h"

#include "res/strings/custom_localizations_delegate.h"
#include "ui/media_manager/media_fetch_error.h"
#include "ui/media_manager/media_manager.h"
#include "utils/media_path_memory.h"

MediaBloC::MediaBloC(std::shared_ptr<MediaManager> mediaManager) : mediaManager_(std::move(mediaManager)) {}

MediaBloC::~MediaBloC() = default;

MediaModel MediaBloC::emitPath(const QString& id, const QString& path)
{
    MediaPathMemory::remember(id, path);
    const MediaModel model{id, false, path};
    sinkAdd(media_, model);
    return model;
}

void MediaBloC::loadCachedIfAvailable(const Media& media)
{
    if (media.isLocal) {
        emitPath(media.id, media.url);
        return;
    }
    if (const std::optional<QString> remembered = MediaPathMemory::find(media.id)) {
        emitPath(media.id, *remembered);
        return;
    }
    if (!mediaManager_) return;
    // The callback captures a raw `this`, so it has to check this token before touching a member.
    const std::weak_ptr<char> alive = alive_;
    const QString id = media.id;
    mediaManager_->getCachedResource(media.id, media.type, [this, alive, id](std::optional<QString> path) {
        if (!path) return;
        // The path is still worth remembering for later tiles, but the closed streams are left
        // alone.
        if (!alive.lock()) {
            MediaPathMemory::remember(id, *path);
            return;
        }
        emitPath(id, *path);
    });
}

void MediaBloC::getData(const Media& media, Answer answer, bool askedByUser)
{
    setIsLoading(true);
    if (media.isLocal) {
        const MediaModel model = emitPath(media.id, media.url);
        setIsLoading(false);
        if (answer) answer(model);
        return;
    }
    if (!mediaManager_) {
        setIsLoading(false);
        if (answer) answer(std::nullopt);
        return;
    }
    // Once the token is gone the callback neither calls `answer` nor resets the loading flag.
    const std::weak_ptr<char> alive = alive_;
    const QString id = media.id;
    mediaManager_->getAwsS3Resource(media.id, media.type, media.url,
                                    [this, alive, id, answer, askedByUser](const Result<QString>& result) {
        if (!alive.lock()) {
            // The tile is gone: its model is dropped, the file stays known.
            if (result.isSuccess()) MediaPathMemory::remember(id, result.value());
            return;
        }
        // Cleared before the model is published and answered, so listeners see loading as
        // finished.
        setIsLoading(false);
        if (result.isSuccess()) {
            const MediaModel model = emitPath(id, result.value());
            if (answer) answer(model);
            return;
        }
        const MediaFetchError* fetch = result.getError().as<MediaFetchError>();
        // The size goes out on its own stream; for a fetch without a tap failureText is then
        // empty, so no failure text follows.
        if (fetch && fetch->kind() == MediaFetchError::Kind::waitsForUser) sinkAdd(waitsForUser_, fetch->bytes());
        const QString text = failureText(result.getError(), askedByUser);
        if (!text.isEmpty()) sinkAdd(failures_, text);
        if (answer) answer(std::nullopt);
    }, askedByUser, this);
}

QString MediaBloC::failureText(const AppError& error, bool askedByUser)
{
    const StringsBase& s = *CustomLocalizationsDelegate::stringsBase;
    const MediaFetchError* fetch = error.as<MediaFetchError>();
    if (fetch) {
        switch (fetch->kind()) {
        case MediaFetchError::Kind::refusedAddress:
            return s.mediaAddressRefused();
        case MediaFetchError::Kind::refusedRedirect:
            return s.redirectRefused();
        case MediaFetchError::Kind::timedOut:
            return s.mediaTimedOut();
        case MediaFetchError::Kind::tooLarge:
            return s.downloadTooLarge();
        default:
            break;
        }
    }
    // Reached by the other kinds, such as network or status, and by errors that are not a
    // MediaFetchError: a tap gets the general text, an automatic fetch stays silent.
    return askedByUser ? s.downloadFailed() : QString();
}

void MediaBloC::dispose()
{
    // The tile went away: a fetch it still waits for the turn of is not made
    // for it.
    if (mediaManager_) mediaManager_->withdraw(this);
    // Dropped before the streams close, so that a transfer finishing later does not publish into
    // them.
    alive_.reset();
    media_.close();
    failures_.close();
    waitsForUser_.close();
    disposeLoadingBloC();
}
