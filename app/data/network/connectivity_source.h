#pragma once

#include <QList>

#include <functional>
#include <optional>

// One kind of connection the platform reports.
enum class ConnectionKind { none, wifi, mobile, ethernet, bluetooth, vpn, other };

// The platform's view of the computer's connections.
class ConnectivitySource {
public:
    using Kinds = QList<ConnectionKind>;

    virtual ~ConnectivitySource() = default;

    // The current connection kinds (empty when disconnected); absent when the
    // platform cannot tell.
    virtual std::optional<Kinds> checkConnectivity() = 0;

    // `onChanged` gets the connection kinds after every platform change.
    virtual void setOnChanged(std::function<void(const Kinds&)> onChanged) = 0;
};
