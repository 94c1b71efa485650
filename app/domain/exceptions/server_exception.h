#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <string>

// The error of a REST client for an unexpected HTTP status. An empty message
// marks a silent failure; code 1000 marks an unauthorised answer that the
// token refresh did not recover.
class ServerException : public std::exception {
public:
    ServerException(int code, std::optional<QString> message, std::optional<QString> path = std::nullopt)
        : code_(code), message_(std::move(message)), path_(std::move(path)), what_(toString().toStdString())
    {
    }

    int code() const { return code_; }
    const std::optional<QString>& message() const { return message_; }
    const std::optional<QString>& path() const { return path_; }

    // The message; "Error <code>" when there is none.
    QString toString() const { return message_ ? *message_ : QStringLiteral("Error %1").arg(code_); }
    // "[code] message (path)" for reports; the path is the route, never data.
    QString toLogInfo() const
    {
        return QStringLiteral("[%1] %2 (%3)")
            .arg(code_)
            .arg(message_ ? *message_ : QStringLiteral("null"), path_ ? *path_ : QStringLiteral("null"));
    }

    const char* what() const noexcept override { return what_.c_str(); }

private:
    int code_;
    std::optional<QString> message_;
    std::optional<QString> path_;
    std::string what_;
};
