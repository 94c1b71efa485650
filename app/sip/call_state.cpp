#include "sip/call_state.h"

QString callStateText(CallState state)
{
    switch (state) {
    case CallState::NONE: return QStringLiteral("CallState.NONE");
    case CallState::INIT_CALL: return QStringLiteral("CallState.INIT_CALL");
    case CallState::INCOMING: return QStringLiteral("CallState.INCOMING");
    case CallState::OUTGOING_PROGRESS_IN: return QStringLiteral("CallState.OUTGOING_PROGRESS_IN");
    case CallState::OUTGOING_PROGRESS_OUT: return QStringLiteral("CallState.OUTGOING_PROGRESS_OUT");
    case CallState::HOLD: return QStringLiteral("CallState.HOLD");
    }
    return QStringLiteral("CallState.NONE");
}
