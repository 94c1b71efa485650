#pragma once

#include <QString>

// The client's own files (the cache databases, the downloads folder and its
// audio and media cache) are for the signed-in person only: their folders
// are 0700 and their files 0600, whatever the umask gives new files.
class PrivateFiles {
public:
    // Creates `folder` (with missing parents) and makes it owner-only; false
    // when either fails. Parents are left as they are.
    static bool makeFolder(const QString& folder);
    // Makes the existing file `path` readable and writable by its owner only.
    static bool restrictFile(const QString& path);
    // Removes the folder `folder` with all it holds; a link in its place is
    // removed itself (what it points at is not ours). True when nothing is
    // left there.
    static bool removeFolder(const QString& folder);
};
