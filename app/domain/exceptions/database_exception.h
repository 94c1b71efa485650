#pragma once

#include <QString>

#include <stdexcept>

// A failure of the local SQLite databases: opening, schema or a statement.
// The message carries the driver's text, never bound values.
class DatabaseException : public std::runtime_error {
public:
    explicit DatabaseException(const QString& message) : std::runtime_error(message.toStdString()) {}
};
