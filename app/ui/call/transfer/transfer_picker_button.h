#pragma once

#include "ui/base/desktop/desktop_button_base.h"
#include "ui/base/desktop/desktop_glyph.h"
#include "ui/call/transfer/transfer_picker_look.h"

#include <functional>

// A button of the transfer picker: the filled "Transfer" button (dimmed
// while it has no action), or a text button ("Cancel" of the call page).
class TransferPickerButton : public DesktopButtonBase {
    Q_OBJECT
public:
    enum class Kind { filled, text };

    TransferPickerButton(Kind kind, TransferPickerLook look, DesktopGlyph glyph, std::function<QString()> label,
                         Action action, QWidget* parent = nullptr);
    QString label() const { return label_ ? label_() : QString(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Kind kind_;
    TransferPickerLook look_;
    DesktopGlyph glyph_;
    std::function<QString()> label_;
};
