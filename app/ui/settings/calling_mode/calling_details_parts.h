#pragma once

#include "res/theme/quorvix_colors.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QWidget;
class TXText;

// What the two static calling-mode explanation pages are built from. Each
// text keeps the accessor it shows, so a language change sets it again.
class CallingDetailsParts {
public:
    using Text = std::function<QString()>;

    // A paragraph (14, secondary text colour).
    TXText* paragraph(const Text& text, QWidget* parent);
    // A heading (16, semi-bold) in `color`.
    TXText* heading(const Text& text, QuorvixColors::Slot color, QWidget* parent);
    // A bordered card holding an optional heading and the paragraphs.
    QWidget* card(const std::vector<Text>& lines, QWidget* parent, const Text& cardHeading = {});
    // Sets every text built here from its accessor.
    void retext();

private:
    TXText* add(const Text& text, TXText* widget);
    std::vector<std::pair<TXText*, Text>> texts_;
};
