#include "sip/call_view_state.h"

CallViewState callViewStateFor(CallState state, CallViewState previous)
{
    switch (state) {
    case CallState::NONE: return CallViewState::NONE;
    case CallState::INIT_CALL:
    case CallState::INCOMING: return CallViewState::GO_TO;
    case CallState::OUTGOING_PROGRESS_IN: return CallViewState::IN_PROGRESS_IN;
    case CallState::OUTGOING_PROGRESS_OUT: return CallViewState::IN_PROGRESS_OUT;
    case CallState::HOLD: return previous;
    }
    return previous;
}

QString callViewStateText(CallViewState state)
{
    switch (state) {
    case CallViewState::NONE: return QStringLiteral("CallViewState.NONE");
    case CallViewState::GO_TO: return QStringLiteral("CallViewState.GO_TO");
    case CallViewState::IN_PROGRESS_IN: return QStringLiteral("CallViewState.IN_PROGRESS_IN");
    case CallViewState::IN_PROGRESS_OUT: return QStringLiteral("CallViewState.IN_PROGRESS_OUT");
    }
    return QStringLiteral("CallViewState.NONE");
}
