#pragma once

// Sizes shared by list rows.
struct ListItemMetrics {
    // Left inset of a row divider.
    static constexpr int dividerInset = 51;
    // Left inset under rows that start with an avatar.
    static constexpr int avatarDividerInset = 63;
    // The square slot of a row's leading view.
    static constexpr int leadingSize = 26;
    // Space above a divider.
    static constexpr int dividerTop = 6;
};
