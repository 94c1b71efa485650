/*
 * Wraps the model as Media with one fixed type, whatever the file.
 */
#include "ui/media_manager/photo_view_bloc.h"

void PhotoViewBloc::setCurrentMedia(const MediaModel& model)
{
    sinkAdd(current_, Media{model.id, QStringLiteral("image/jpg"), model.url, false});
}
