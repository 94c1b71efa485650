#pragma once

#include <QString>

// The second call beside the current one: the call that waits, or the call
// put on hold when the waiting one was taken.
struct DesktopOtherCall {
    // As the SIP layer gives it.
    QString number;
    // The matched contact's display name, else the name the SIP layer offered.
    QString name;

    bool operator==(const DesktopOtherCall&) const = default;
};
