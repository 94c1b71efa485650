#pragma once

// The calling mode as the registration indicator knows it.
enum class CallMode { NONE, VOIP, CELLULAR };

// From the calling-mode number of ConfigsRepository (1 VoIP, 2 cellular).
inline CallMode callModeFrom(int number)
{
    switch (number) {
    case 1:
        return CallMode::VOIP;
    case 2:
        return CallMode::CELLULAR;
    default:
        return CallMode::NONE;
    }
}
