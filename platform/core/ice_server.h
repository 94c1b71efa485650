#pragma once

#include <QString>

// One TURN relay entry: "turn:host:port?transport=udp" or
// "turns:host:port?transport=tcp" with its long-term credentials.
struct IceServer {
    QString url;
    QString username;
    QString credential;
};
