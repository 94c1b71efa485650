#include "utils/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool PrivateFiles::makeFolder(const QString& folder)
{
    return QDir().mkpath(folder)
        && QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool PrivateFiles::restrictFile(const QString& path)
{
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

bool PrivateFiles::removeFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.isSymLink()) return QFile::remove(folder);
    if (!info.exists()) return true;
    return QDir(folder).removeRecursively();
}
