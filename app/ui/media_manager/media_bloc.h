#pragma once

#include "domain/models/media.h"
#include "ui/base/bloc/base_bloc.h"
#include "ui/base/bloc/loading_bloc.h"
#include "ui/media_manager/media_model.h"

#include <functional>
#include <memory>
#include <optional>

class AppError;
class MediaManager;

// Controller of one attachment tile (a fresh one for every tile): resolves
// the tile's Media to a local file through the MediaManager and publishes it
// as a MediaModel. Every published model is also remembered for the whole
// process (MediaPathMemory), where later tiles of the same media find it.
class MediaBloC : public BaseBloC, public LoadingBloC {
public:
    using Answer = std::function<void(std::optional<MediaModel>)>;

    explicit MediaBloC(std::shared_ptr<MediaManager> mediaManager);
    ~MediaBloC() override;

    // The resolved media; nothing until the first model.
    BehaviorSubject<MediaModel>& stream() { return media_; }
    // A failed download with a reason the user is told (see failureText),
    // as that localized text.
    PublishSubject<QString>& failureStream() { return failures_; }
    // A fetch the tile asked for by itself stopped because the file is
    // large: only a tap fetches it. Carries the size the host announced
    // (-1 when unknown).
    PublishSubject<qint64>& waitsForUserStream() { return waitsForUser_; }

    // Publishes the media when it is local, remembered or already cached;
    // otherwise nothing. Never touches the loading flag.
    void loadCachedIfAvailable(const Media& media);
    // Publishes and answers the media's model, fetching it when it is not
    // cached yet (a remembered path is not enough: the disk is checked).
    // Answers nothing when it cannot be had; the loading flag is true
    // meanwhile. `askedByUser` (a tap) lets every failure reach
    // failureStream(); otherwise only those about the address itself
    // (refused, too slow, too large) do.
    void getData(const Media& media, Answer answer = {}, bool askedByUser = false);

    // The localized reason of a failed fetch; empty for a failure the user
    // is not told of.
    static QString failureText(const AppError& error, bool askedByUser);

    // Withdraws the fetches still waiting for their turn (see
    // MediaManager::withdraw) and closes the streams.
    void dispose() override;

private:
    // Remembers and publishes; the model is returned for the caller.
    MediaModel emitPath(const QString& id, const QString& path);

    std::shared_ptr<MediaManager> mediaManager_;
    BehaviorSubject<MediaModel> media_;
    PublishSubject<QString> failures_;
    PublishSubject<qint64> waitsForUser_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};
