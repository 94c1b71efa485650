#pragma once

#include "data/network/connectivity_prober.h"

#include <QObject>
#include <QSslConfiguration>

#include <functional>
#include <optional>

// ConnectivityProber with HEAD requests, each on a connection of its own
// (a fresh client, no persistent connection), so the time includes the
// connection and TLS set-up.
class HttpConnectivityProber : public ConnectivityProber {
public:
    static constexpr int kTimeoutMs = 5000;

    // Gives the TLS configuration; asked once, at the first probe.
    using SslSource = std::function<QSslConfiguration()>;

    explicit HttpConnectivityProber(QSslConfiguration ssl, int timeoutMs = kTimeoutMs);
    explicit HttpConnectivityProber(SslSource ssl, int timeoutMs = kTimeoutMs);

    void probe(const QString& url, std::function<void(std::optional<int>)> done) override;

private:
    SslSource sslSource_;
    std::optional<QSslConfiguration> ssl_;
    int timeoutMs_;
    QObject context_;
};
