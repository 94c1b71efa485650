#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <exception>
#include <optional>
#include <string>

// The error of a REST client for an unexpected HTTP status. An empty message
// marks a silent failure; code 1000 marks an unauthorised answer that the
// token refresh did not recover.
class ServerException : public std::exception {
public:
    static constexpr int kUnauthorizedUnrecovered = 1000;

    ServerException(int code, std::optional<QString> message, std::optional<QString> path = std::nullopt);
    // `code` absent: the request failed without any answer.
    ServerException(std::optional<int> code, std::optional<QString> message, std::optional<QString> path);

    // For an unexpected status of a JSON endpoint. 401 becomes code 1000 with
    // an empty message (the transport has already tried to recover); any
    // other status gets the localized text of parseMessage(). The body is
    // accepted but not read.
    static ServerException fromJson(int status, const QJsonValue& body, const QString& path);
    // The same rule for the multipart fax upload, whose error answer is raw
    // data; `status` is absent when no answer arrived at all.
    static ServerException fromString(std::optional<int> status, const QByteArray& body);
    // For answers that may carry a server validation text in "detail" or
    // "message". 401 stays 401. Throws TypeError when one of those members is
    // present but not a text.
    static ServerException validationError(int status, const QJsonValue& body);

    // Sets the message from the code (the current strings table).
    void parseMessage();

    bool hasCode() const { return code_.has_value(); }
    // The HTTP status or 1000; -1 when the request got no answer.
    int code() const { return code_.value_or(-1); }
    const std::optional<QString>& message() const { return message_; }
    const std::optional<QString>& path() const { return path_; }

    // The message; "Error <code>" when there is none.
    QString toString() const;
    // "[code] message (path)" for reports; the path is the route, never data.
    QString toLogInfo() const;

    const char* what() const noexcept override { return what_.c_str(); }

private:
    void refreshWhat() { what_ = toString().toStdString(); }

    std::optional<int> code_;
    std::optional<QString> message_;
    std::optional<QString> path_;
    std::string what_;
};
