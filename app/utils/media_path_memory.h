#pragma once

#include <QHash>
#include <QString>

#include <optional>

// Which message attachment (by media id) was last resolved to which local
// file, for the whole process: a tile of an attachment already shown
// publishes its file again without asking the disk or the network. Its
// entries name the signed-in account's files, so sign-out and a domain
// change forget them with the files (AccountRecords).
class MediaPathMemory {
public:
    // An existing entry for the id is replaced.
    static void remember(const QString& id, const QString& path);
    static std::optional<QString> find(const QString& id);
    // Forgets every entry naming `path` (a file that left the cache).
    static void forgetPath(const QString& path);
    static void clear();
    static int size();

private:
    static QHash<QString, QString>& entries();
};
