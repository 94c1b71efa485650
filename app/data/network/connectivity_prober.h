#pragma once

#include <QString>

#include <functional>
#include <optional>

// Times one request to a connectivity-check address.
class ConnectivityProber {
public:
    virtual ~ConnectivityProber() = default;

    // `done` gets the milliseconds until the answer (connection set-up
    // included), or nothing when the address did not answer: an error, a
    // time-out or a status of 500 or more. It runs on the event loop.
    virtual void probe(const QString& url, std::function<void(std::optional<int>)> done) = 0;
};
