#pragma once

class QString;
class QVBoxLayout;
class QWidget;
class TXText;

// The frame of every settings sub-page opened as a sheet: the bar with the
// back button, a centred title and an optional action on the right, over a
// scrolling column. A page may add a fixed foot under the column to `outer`.
namespace SettingsSheet {

struct Frame {
    QVBoxLayout* outer = nullptr;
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
// The same with `title` in the bar.
Frame frame(QWidget* page, const QString& title, QWidget* action = nullptr);

}  // namespace SettingsSheet
