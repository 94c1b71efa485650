/*
 * Tests a file against the attachment rules in a fixed order and returns the message for the first
 * one broken.
 */
#include "ui/message/conversation/message_attachment.h"

#include "res/strings/custom_localizations_delegate.h"
#include "utils/picture_file.h"

#include <QFile>
#include <QFileInfo>

bool MessageAttachment::isPictureName(const QString& path)
{
    const QString lower = path.toLower();
    return lower.endsWith(QLatin1String(".jpg")) || lower.endsWith(QLatin1String(".jpeg"))
        || lower.endsWith(QLatin1String(".png"));
}

QString MessageAttachment::refusalOf(const QString& path, qsizetype pending)
{
    const StringsBase& strings = *CustomLocalizationsDelegate::stringsBase;
    if (pending >= kMaxFiles) return strings.maxAttachments();
    const QFileInfo info(path);
    QFile file(path);
    // Opening the file proves it can be read; a folder fails isFile, and the destructor closes the
    // file.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) return strings.fileUnreadable();
    if (info.size() == 0) return strings.fileEmpty();
    // Returns either way, so the size limit below applies to other files alone; exactly 2097152
    // bytes still pass.
    if (isPictureName(path)) return PictureFile::isPicture(path) ? QString() : strings.fileNotPicture();
    if (info.size() > kMaxBytes) return strings.fileSizeExceeds();
    return QString();
}
