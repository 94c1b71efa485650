#pragma once

// How the application picks its theme: following the desktop's appearance,
// always light, or always dark.
enum class ThemeMode { system, light, dark };
