/*
 * Chooses where file dialogs start from one remembered folder shared by the whole process and kept
 * in memory alone.
 */
#include "utils/dialog_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString& lastFolder()
{
    static QString folder;
    return folder;
}

bool isFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString startIn(QStandardPaths::StandardLocation fallback)
{
    // Checked at each use, because the folder may have been deleted since; it stays remembered and
    // serves again if it comes back.
    if (isFolder(lastFolder())) return lastFolder();
    const QString standard = QStandardPaths::writableLocation(fallback);
    return isFolder(standard) ? standard : QDir::homePath();
}

}  // namespace

QString DialogFolder::forOpening()
{
    return startIn(QStandardPaths::HomeLocation);
}

QString DialogFolder::forSaving(const QString& fileName)
{
    return QDir(startIn(QStandardPaths::DownloadLocation)).filePath(fileName);
}

void DialogFolder::remember(const QString& chosenPath)
{
    if (chosenPath.isEmpty()) return;
    // Drops the last part of the path: "/a/b/c.pdf" leaves "/a/b".
    lastFolder() = QFileInfo(chosenPath).absolutePath();
}

void DialogFolder::reset()
{
    lastFolder().clear();
}
