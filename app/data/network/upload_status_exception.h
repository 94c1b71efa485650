#pragma once

#include <QJsonValue>

#include <exception>
#include <string>

// A multipart upload answered with a status outside 200-299: the status and
// the answer body decoded from JSON (null when it was not JSON).
class UploadStatusException : public std::exception {
public:
    UploadStatusException(int status, QJsonValue body)
        : status_(status), body_(std::move(body)), what_("upload answered with status " + std::to_string(status))
    {
    }
    int status() const { return status_; }
    const QJsonValue& body() const { return body_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    int status_;
    QJsonValue body_;
    std::string what_;
};
