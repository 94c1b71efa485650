#pragma once

#include "ui/base/desktop/desktop_glyph.h"

#include <QIcon>
#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;
class TextEditingController;
class TXText;
class TXTextField;

// Parts of the New fax, Resend and fax-line forms.
namespace FaxFormParts {

// A form's title: 18 pt, semi-bold, centred.
TXText* title(const QString& text, QWidget* parent);
// The glyph at the front of a field, in the secondary text colour of `view`.
QIcon fieldIcon(const DesktopGlyph& glyph, const QWidget* view);

// The recipient block of the New fax and Resend forms: the "To:" label, the
// recipient's fax number (ten digits in the "000-000-0000" mask, checked as
// a US number) and the note under it.
struct RecipientBlock {
    TXText* label = nullptr;
    TXTextField* field = nullptr;
    TXText* info = nullptr;

    // Adds the three to `column` (on `body`), the field editing `text`.
    static RecipientBlock add(QVBoxLayout* column, QWidget* body, TextEditingController* text);
    // Sets the texts again in the language now shown.
    void retext() const;
};

// A section label ("From:", "To:"): bold, 15 pt.
TXText* sectionLabel(const QString& text, QWidget* parent);
// A glyph in the primary colour, `size` square.
QWidget* glyphView(const DesktopGlyph& glyph, int size, QWidget* parent);
// A small note under a field.
TXText* note(const QString& text, QWidget* parent);
// A read-only value with its icon and caption above it.
QWidget* readOnly(const DesktopGlyph& glyph, const QString& caption, const QString& value, qreal valueSize,
                  bool justified, QWidget* parent);

// The add-file box: the hint text beside a coloured add button. Disabled,
// it takes the bar colour and the button does nothing.
class AddFileBox : public QWidget {
    Q_OBJECT
public:
    AddFileBox(std::function<void()> onAdd, QWidget* parent = nullptr);
    void setOpen(bool open);
    bool isOpen() const { return open_; }
    void setHint(const QString& hint);
    QWidget* button() const { return button_; }
    TXText* hint() const { return hint_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> onAdd_;
    bool open_ = true;
    TXText* hint_ = nullptr;
    QWidget* button_ = nullptr;
};

}  // namespace FaxFormParts
