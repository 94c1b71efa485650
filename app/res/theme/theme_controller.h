#pragma once

#include "res/theme/theme_mode.h"
#include "utils/rx/behavior_subject.h"

#include <QString>

// The user's theme choice, kept in the preference "theme_mode" ("system",
// "light" or "dark"; anything else or nothing means light). Listeners of
// `mode()` are told only when the value changes.
class ThemeController {
public:
    static constexpr const char* kPreferenceKey = "theme_mode";

    static ThemeController& instance();

    // Reads the stored mode; never fails (an unreadable store gives light).
    void load();
    // Changes the mode: listeners first, then the store. The same mode does
    // nothing; a failing store is ignored (the choice holds for this run).
    void setMode(ThemeMode mode);

    ThemeMode current() const { return mode_.value(); }
    BehaviorSubject<ThemeMode>& mode() { return mode_; }

    static QString storedValue(ThemeMode mode);

    // For tests: back to the state of a fresh process.
    void resetForTesting() { mode_.add(ThemeMode::light); }

private:
    ThemeController() : mode_(ThemeMode::light) {}
    void change(ThemeMode mode);

    BehaviorSubject<ThemeMode> mode_;
};
