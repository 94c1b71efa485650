#pragma once

class QAbstractScrollArea;

// The scroll behaviour of the application's list screens: every scrollable it
// governs, on either axis, gets the toolkit's standard scrollbar bound to its
// own scrolling, shown when the content overflows. Everything else (wheel,
// kinetic and drag behaviour) stays the toolkit's default.
class CustomScrollBehavior {
public:
    static void apply(QAbstractScrollArea* scrollable);
};
