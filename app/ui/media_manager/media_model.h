#pragma once

#include <QString>

// A message attachment resolved to a file on this computer, as the
// attachment tile shows it.
struct MediaModel {
    QString id;
    // False in every model the media controller publishes.
    bool isLoading = false;
    // The local path of the file.
    QString url;

    bool operator==(const MediaModel&) const = default;
};
