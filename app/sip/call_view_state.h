#pragma once

#include "sip/call_state.h"

// What the call user interface is told to do.
enum class CallViewState {
    NONE,             // nothing: call views close
    GO_TO,            // bring up the call user interface (a call is being set up or rings)
    IN_PROGRESS_IN,   // a connected call, shown
    IN_PROGRESS_OUT,  // a connected call, call page left
};

// The view state for `state`; HOLD keeps `previous`.
CallViewState callViewStateFor(CallState state, CallViewState previous);

QString callViewStateText(CallViewState state);
