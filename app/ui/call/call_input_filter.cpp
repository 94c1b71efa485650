/*
 * Reacts to each text change of a line edit by computing the allowed text and, if it differs,
 * writing it back with the cursor moved to match.
 */
#include "ui/call/call_input_filter.h"

#include <QLineEdit>

void CallInputFilter::install(QLineEdit* edit, Allowed allowed)
{
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, allowed](const QString& text) {
        const QString kept = filter(text, allowed);
        // Ends the nested run too: setText() below emits textChanged again, and that text is
        // already filtered.
        if (kept == text) return;
        const int cursor = edit->cursorPosition();
        // With "12a3" and the cursor at 3, "12a" filters to "12", so the cursor goes to 2.
        const int before = static_cast<int>(filter(text.left(cursor), allowed).size());
        edit->setText(kept);
        edit->setCursorPosition(before);
    });
}

QString CallInputFilter::filter(const QString& text, const Allowed& allowed)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (allowed(c)) out += c;
    }
    return out;
}

bool CallInputFilter::dialCharacter(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('*') || c == QLatin1Char('#') ||
           c == QLatin1Char('+');
}
