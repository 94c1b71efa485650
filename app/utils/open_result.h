#pragma once

#include <QString>

// Outcome of asking the desktop to open a file with its default application.
struct OpenResult {
    enum class Type { done, fileNotFound, noAppToOpen, permissionDenied, error };

    Type type = Type::error;
    QString message;
};
