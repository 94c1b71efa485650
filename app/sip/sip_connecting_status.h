#pragma once

// Registration status shown by the registration indicator.
enum class SipConnectingStatus {
    NONE,           // nothing known yet
    CONNECTING,     // registered and the transport is connected: registration is up
    DISCONNECTING,  // any other case
};
