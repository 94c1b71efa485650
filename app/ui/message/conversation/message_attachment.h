#pragma once

#include <QString>
#include <QtGlobal>

// What one message may carry: at most five files, each readable and not
// empty. A file named as a picture (.jpg, .jpeg or .png, any case) must be a
// JPEG or PNG picture by its content; it is sent as its MMS copy, whatever
// its size. Any other file is at most 2 MiB.
namespace MessageAttachment {

constexpr int kMaxFiles = 5;
constexpr qint64 kMaxBytes = 2097152;

bool isPictureName(const QString& path);
// Why `path` cannot join the `pending` attachments, in the user's words;
// empty when it can.
QString refusalOf(const QString& path, qsizetype pending);

}  // namespace MessageAttachment
