#pragma once

class QVBoxLayout;
class QWidget;
class TXText;

// The frame of the settings sub-pages opened as sheets: the bar with the
// back button, a centred title and an optional action on the right, over a
// scrolling column.
namespace SettingsSheet {

struct Frame {
    QWidget* bar = nullptr;
    // The scrolling area under the bar (where a loading layer goes).
    QWidget* scroll = nullptr;
    TXText* title = nullptr;
    // The scrolled column's widget (parent of the page's rows) and layout.
    QWidget* body = nullptr;
    QVBoxLayout* column = nullptr;
};

// Lays the frame out on `page`; `action` (may be null) sits at the bar's
// right end.
Frame frame(QWidget* page, QWidget* action = nullptr);

}  // namespace SettingsSheet
