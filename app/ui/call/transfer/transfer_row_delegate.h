#pragma once

#include "ui/call/transfer/transfer_picker_look.h"

#include <QStyledItemDelegate>

// Paints the transfer picker's rows in the picker's look: section titles in
// upper case, usage and extension rows with their round icon, title,
// subtitle, trailing text and divider, and the no-match line.
class TransferRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TransferRowDelegate(TransferPickerLook look, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TransferPickerLook look_;
};
