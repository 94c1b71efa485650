#pragma once

#include <QString>

// The transmission state of a fax, as the service names it.
struct FaxStatus {
    int id = 0;  // 1 in progress, 2 sent, 3 failed
    QString name;

    bool operator==(const FaxStatus&) const = default;
};
