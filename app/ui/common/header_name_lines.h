#pragma once

class QBoxLayout;
class QVBoxLayout;
class QWidget;
class HeaderAvatar;
class TXText;

// The left of a page header that names a party (a conversation, a number's
// information): the avatar, 10 px, and a column with the name line (15 px,
// semi-bold) over the number line (12 px, secondary-text colour, tabular
// figures), one line each, cut with an ellipsis.
struct HeaderNameLines {
    HeaderAvatar* avatar = nullptr;
    TXText* title = nullptr;
    TXText* number = nullptr;
    // The column holding both lines (room for more below them).
    QVBoxLayout* column = nullptr;

    // Adds them to `bar`, the column stretching; widgets made in `parent`.
    static HeaderNameLines addTo(QBoxLayout* bar, QWidget* parent);
};
