#pragma once

#include <QString>

// Cellular calls requested through the API instead of SIP.
class DisaCallManager {
public:
    virtual ~DisaCallManager() = default;
};
