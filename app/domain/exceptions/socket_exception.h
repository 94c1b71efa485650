#pragma once

#include <QString>

#include <exception>
#include <string>

// A socket-level failure below HTTP: connection refused, host lookup failed,
// no route to host, TLS handshake refused and the like. `message` follows the
// forms "Failed host lookup: '<host>'", "No route to host", "Connection refused".
class SocketException : public std::exception {
public:
    explicit SocketException(QString message) : message_(std::move(message)), what_(message_.toStdString()) {}

    const QString& message() const { return message_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    QString message_;
    std::string what_;
};
