#include "sip/ice_connection_state.h"

std::optional<IceConnectionState> iceConnectionStateFrom(MediaSession::IceState engineState)
{
    using E = MediaSession::IceState;
    switch (engineState) {
    case E::Checking: return IceConnectionState::checking;
    case E::Connected: return IceConnectionState::connected;
    case E::Completed: return IceConnectionState::completed;
    case E::Disconnected: return IceConnectionState::disconnected;
    case E::Failed: return IceConnectionState::failed;
    case E::Closed: return IceConnectionState::closed;
    case E::New: return std::nullopt;
    }
    return std::nullopt;
}

QString iceConnectionStateText(IceConnectionState state)
{
    switch (state) {
    case IceConnectionState::checking: return QStringLiteral("IceConnectionState.checking");
    case IceConnectionState::connected: return QStringLiteral("IceConnectionState.connected");
    case IceConnectionState::completed: return QStringLiteral("IceConnectionState.completed");
    case IceConnectionState::disconnected: return QStringLiteral("IceConnectionState.disconnected");
    case IceConnectionState::failed: return QStringLiteral("IceConnectionState.failed");
    case IceConnectionState::closed: return QStringLiteral("IceConnectionState.closed");
    }
    return QString();
}

QString engineIceStateName(MediaSession::IceState engineState)
{
    using E = MediaSession::IceState;
    switch (engineState) {
    case E::New: return QStringLiteral("new");
    case E::Checking: return QStringLiteral("checking");
    case E::Connected: return QStringLiteral("connected");
    case E::Completed: return QStringLiteral("completed");
    case E::Disconnected: return QStringLiteral("disconnected");
    case E::Failed: return QStringLiteral("failed");
    case E::Closed: return QStringLiteral("closed");
    }
    return QStringLiteral("unknown");
}
