#pragma once

#include <QString>

// The hold state of the current call, reported on every change.
enum class HoldState {
    active,      // held by neither side
    localHold,   // held from this side (whatever the other side does)
    remoteHold,  // held by the other party only
};

QString holdStateText(HoldState state);
