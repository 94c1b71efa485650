#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QUuid>

// Gives this test program an application data folder of its own (a unique
// application name) for the object's life, and removes that folder at the
// end: a test that empties the downloads folder never touches what tests
// running beside it keep there.
class OwnDataFolder {
public:
    OwnDataFolder() : previous_(QCoreApplication::applicationName())
    {
        QCoreApplication::setApplicationName(previous_ + QStringLiteral("-") + QUuid::createUuid().toString(QUuid::Id128));
        path_ = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    ~OwnDataFolder()
    {
        QDir(path_).removeRecursively();
        QCoreApplication::setApplicationName(previous_);
    }
    OwnDataFolder(const OwnDataFolder&) = delete;
    OwnDataFolder& operator=(const OwnDataFolder&) = delete;

    const QString& path() const { return path_; }

private:
    QString previous_;
    QString path_;
};
