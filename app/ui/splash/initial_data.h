#pragma once

// Where the splash leads once it has decided.
enum class NavigationPageMode { HOME = 0, LOGIN = 1 };

// The splash decision of one start.
struct InitialData {
    NavigationPageMode mode = NavigationPageMode::LOGIN;

    bool operator==(const InitialData&) const = default;
};
