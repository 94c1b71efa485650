#pragma once

#include <QString>

// Whether a file is a picture, told by its content (its name says nothing):
// a JPEG or PNG whose header reads, with a size.
namespace PictureFile {

bool isPicture(const QString& path);

}  // namespace PictureFile
