#pragma once

#include <QString>

#include <functional>

class QWidget;
class TransferPicker;
class TransferPickerModel;

// Opens the transfer picker (desktop style) in a dialog at most 440 x 560
// over the window of `context`. Choosing a target closes it with that
// target, which reaches `onTarget`; the close button or a click outside
// closes it without one, and nothing happens. Answers the picker (null when
// no window could show it). `model` null: the picker's own on the registry.
TransferPicker* showTransferDialog(QWidget* context, std::function<void(const QString& target)> onTarget,
                                   TransferPickerModel* model = nullptr);
