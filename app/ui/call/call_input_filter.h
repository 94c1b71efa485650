#pragma once

#include <QString>

#include <functional>

class QLineEdit;

// Keeps only the allowed characters in a line edit: whatever is typed or
// pasted, the others are dropped as the text changes, and the cursor stays
// after the character it followed.
class CallInputFilter {
public:
    using Allowed = std::function<bool(QChar)>;

    static void install(QLineEdit* edit, Allowed allowed);
    // `text` with only the allowed characters.
    static QString filter(const QString& text, const Allowed& allowed);
    // The dialer's characters: 0-9, "*", "#" and "+".
    static bool dialCharacter(QChar c);
};
