#pragma once

#include <QString>


class QStackedWidget;
class QVBoxLayout;
class QWidget;
class TXButton;
class TXText;

// What the small form pages opened as sheets (password reset, phone-number
// verification) are built from: the bar, a scrolling column, texts and a
// button that a spinner replaces while busy.
namespace SheetPageParts {

// Lays the bar and a scrolling column out on `page`; answers the column.
QVBoxLayout* frame(QWidget* page);
TXText* title(const QString& text, bool centred, QWidget* parent);
TXText* paragraph(const QString& text, bool centred, QWidget* parent);
// `button` in a slot whose second page is a centred spinner.
QStackedWidget* buttonWithSpinner(TXButton* button, QWidget* parent);

}  // namespace SheetPageParts
