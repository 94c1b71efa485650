#pragma once

#include <QString>

#include <optional>

// The sign-in tokens: opaque texts issued by the server, never parsed here.
struct Token {
    QString token;                       // access token, sent as the bearer credential
    std::optional<QString> refreshToken;
};
