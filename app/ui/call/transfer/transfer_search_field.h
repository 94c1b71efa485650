#pragma once

#include "ui/call/transfer/transfer_picker_look.h"

#include <QWidget>

class QLineEdit;

// The transfer picker's input: a filled field with a search icon at the
// start, outlined only while it has the focus. Only the characters a number,
// an extension or a name may hold are kept.
class TransferSearchField : public QWidget {
    Q_OBJECT
public:
    explicit TransferSearchField(TransferPickerLook look, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return edit_; }
    bool showsOutline() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    TransferPickerLook look_;
    QLineEdit* edit_;
};
