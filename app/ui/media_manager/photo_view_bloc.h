#pragma once

#include "domain/models/media.h"
#include "ui/base/bloc/base_bloc.h"
#include "ui/media_manager/media_model.h"

#include <optional>

// Controller of the photo viewer: the one picture it shows.
class PhotoViewBloc : public BaseBloC {
public:
    // Nothing until setCurrentMedia().
    BehaviorSubject<Media>& currentMediaStream() { return current_; }
    std::optional<Media> currentMedia() const { return current_.valueOrNull(); }

    // Publishes the model's picture: its id and path, type "image/jpg".
    void setCurrentMedia(const MediaModel& model);

    void dispose() override { current_.close(); }

private:
    BehaviorSubject<Media> current_;
};
