#pragma once

#include <QString>

// Text from outside (a user's name, a caller, a server's message) shown where
// Qt guesses the format: tooltips and labels take text that looks like markup
// as rich text, so a name with tags would show formatted, load an image or
// carry a link. These forms make such text show exactly as it is.
class PlainText {
public:
    // For a tooltip (QToolTip::showText, QWidget::setToolTip): the text
    // itself when nothing in it could be read as markup, else the same
    // text as escaped rich text that keeps its line breaks and spaces.
    static QString toolTip(const QString& text);
};
