#pragma once

#include <QFileInfo>
#include <QString>

// A file the user picked to attach, as the conversation screen lists it.
class FileSelectedModel {
public:
    explicit FileSelectedModel(const QString& path) : file(path), path(path) {}

    // The text after the last "." of the path.
    QString extension() const;
    // The file's size as display text ("512bytes", "1.5KB"), read now.
    QString size() const;

    QFileInfo file;
    QString path;
};
