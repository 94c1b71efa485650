#pragma once

#include <QString>

#include <exception>
#include <string>

// A socket-level failure below HTTP: connection refused, host lookup failed,
// no route to host, TLS handshake refused, a connection closed or timed out.
// `message` is for logs and follows the forms "Failed host lookup: '<host>'",
// "No route to host", "Connection refused"; what a caller decides on is
// `kind`: whether any of the request may have reached the service.
class SocketException : public std::exception {
public:
    enum class Kind {
        // No connection to the service was ever made (no such host, no
        // route, refused, TLS refused) and nothing of the request went out.
        neverConnected,
        // The request went out, or may have, before the connection failed
        // (closed, reset, timed out): the service may have acted on it.
        cut,
    };

    explicit SocketException(QString message, Kind kind = Kind::cut)
        : message_(std::move(message)), what_(message_.toStdString()), kind_(kind)
    {
    }

    const QString& message() const { return message_; }
    Kind kind() const { return kind_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    QString message_;
    std::string what_;
    Kind kind_;
};
