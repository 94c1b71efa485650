#pragma once

#include "ui/call/transfer/transfer_picker_look.h"
#include "ui/call/transfer/transfer_picker_style.h"

#include <QWidget>

#include <functional>

class CircularProgress;
class DesktopToolbarButton;
class QLineEdit;
class QListView;
class TransferListModel;
class TransferPickerButton;
class TransferPickerModel;
class TransferSearchField;

// Picks the target of a blind transfer: one of the domain's extensions, the
// target used last, the most used ones, or anything typed. The choice is
// recorded for the account and handed to `onSelected`; the picker does not
// close itself (its caller does).
class TransferPicker : public QWidget {
    Q_OBJECT
public:
    using OnSelected = std::function<void(const QString& target)>;

    // `model` null: one on the registry's repositories and the process's
    // usage store.
    TransferPicker(TransferPickerStyle style, OnSelected onSelected, std::function<void()> onCancel,
                   QWidget* parent = nullptr, TransferPickerModel* model = nullptr);

    TransferPickerModel* model() const { return model_; }
    TransferListModel* listModel() const { return listModel_; }
    QListView* list() const { return list_; }
    QLineEdit* input() const;
    TransferPickerButton* transferButton() const { return transfer_; }
    // The close button of the desktop style.
    DesktopToolbarButton* closeButton() const { return close_; }
    bool showsSpinner() const;
    // As tall as a dialog lets it be.
    QSize sizeHint() const override { return {440, 560}; }

    // Records the transfer to `text` and hands the target on; nothing for a
    // text that normalises to nothing.
    void transferTo(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    TransferPickerLook look_;
    OnSelected onSelected_;
    std::function<void()> onCancel_;
    TransferPickerModel* model_;
    TransferListModel* listModel_;
    QWidget* title_ = nullptr;
    DesktopToolbarButton* close_ = nullptr;
    TransferSearchField* field_;
    TransferPickerButton* transfer_;
    CircularProgress* spinner_;
    QListView* list_;
    bool focused_ = false;
};
