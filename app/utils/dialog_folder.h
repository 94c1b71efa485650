#pragma once

#include <QString>

// Where the desktop's open and save dialogs start: the folder of the file
// last chosen in one of them during this run, while it exists; otherwise the
// user's downloads folder (saving) or home folder (opening) when it exists,
// else the home folder. Never the program's working folder, which a dialog
// given no folder (or a missing one) falls back to.
class DialogFolder {
public:
    static QString forOpening();
    // The folder for saving, with `fileName` appended.
    static QString forSaving(const QString& fileName);
    // Remembers the folder of a file chosen in a dialog; an empty path
    // (cancelled) changes nothing.
    static void remember(const QString& chosenPath);
    // Forgets the remembered folder.
    static void reset();
};
