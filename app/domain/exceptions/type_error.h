#pragma once

#include <QString>

#include <stdexcept>

// A stored or received JSON value that lacks a required member or has a
// member of the wrong type. The message names the member, never its value.
class TypeError : public std::runtime_error {
public:
    explicit TypeError(const QString& message) : std::runtime_error(message.toStdString()) {}
};
