#include "sip/hold_state.h"

QString holdStateText(HoldState state)
{
    switch (state) {
    case HoldState::active: return QStringLiteral("HoldState.active");
    case HoldState::localHold: return QStringLiteral("HoldState.localHold");
    case HoldState::remoteHold: return QStringLiteral("HoldState.remoteHold");
    }
    return QStringLiteral("HoldState.active");
}
