#pragma once

#include <QString>

// The phase of the current call (SipCallModel::state).
enum class CallState {
    NONE,                   // no call
    INIT_CALL,              // being set up by this side: dialling, answering, taking a waiting call
    INCOMING,               // ringing, not answered yet
    OUTGOING_PROGRESS_IN,   // connected and shown by the call views (incoming and outgoing alike)
    OUTGOING_PROGRESS_OUT,  // connected while the full-screen call page has been left
    HOLD,                   // tested by views with the two connected states; never assigned (see SipCallModel::hold)
};

// "CallState." followed by the value's name.
QString callStateText(CallState state);
