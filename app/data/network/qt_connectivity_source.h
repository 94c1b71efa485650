#pragma once

#include "data/network/connectivity_source.h"

#include <QObject>

// ConnectivitySource on QNetworkInformation (NetworkManager on Linux). Where
// no backend loads, or the backend cannot tell, the computer counts as on a
// connection of kind other: the quality probes then tell how it really is.
class QtConnectivitySource : public ConnectivitySource {
public:
    QtConnectivitySource();

    std::optional<Kinds> checkConnectivity() override;
    void setOnChanged(std::function<void(const Kinds&)> onChanged) override;

private:
    QObject context_;
    std::function<void(const Kinds&)> onChanged_;
};
