#pragma once

#include <QString>

// A file about to be downloaded: its name and its extension with the dot.
struct DocumentModel {
    QString name;       // without extension, e.g. a fax number and the time
    QString extension;  // ".pdf", ".mp3"
};
