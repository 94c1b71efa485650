#pragma once

#include "platform/sip/media_session.h"

#include <QString>

#include <optional>

// The media path of the current call as the application sees it.
enum class IceConnectionState { checking, connected, completed, disconnected, failed, closed };

// The media engine's ICE state by name; the engine's "new" state maps to nothing.
std::optional<IceConnectionState> iceConnectionStateFrom(MediaSession::IceState engineState);

// "IceConnectionState." followed by the value's name.
QString iceConnectionStateText(IceConnectionState state);
// The engine state's own name ("new", "checking", ...).
QString engineIceStateName(MediaSession::IceState engineState);
