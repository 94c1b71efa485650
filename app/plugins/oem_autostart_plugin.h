#pragma once

#include <functional>

// Vendor auto-start help exists only on some phone systems; a Linux desktop
// has none, so the prompt and the settings entry are never offered.
class OemAutostartPlugin {
public:
    static void isApplicable(const std::function<void(bool)>& answer) { answer(false); }
    // Opens the vendor's auto-start settings; there are none here: false.
    static void openSettings(const std::function<void(bool)>& answer) { answer(false); }
};
