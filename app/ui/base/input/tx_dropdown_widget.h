#pragma once

#include "ui/base/input/tx_validator.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class OutlinedFieldFrame;
class QComboBox;
class QLabel;

// The standard drop-down field: a filled, rounded box with a floating label
// and the list of entries. Picking an entry with a value calls back first,
// then shows it as the selection; an entry without value does nothing.
class TXDropdownWidget : public QWidget {
    Q_OBJECT
public:
    struct Item {
        std::optional<QString> value;
        QString label;
    };

    TXDropdownWidget(const QString& label, std::vector<Item> items, std::function<void(const QString&)> onChanged,
                     std::optional<QString> initialValue, int fontWeight, qreal fontSize,
                     TXValidator::Validator validator, QWidget* parent = nullptr);

    std::optional<QString> selectedValue() const { return selected_; }
    // An initial value given later fills only a field with no selection yet.
    void setInitialValue(std::optional<QString> value);
    // The user's pick of entry `index`.
    void pick(int index);

    std::optional<QString> validate();
    std::optional<QString> errorText() const { return error_; }

    QComboBox* comboBox() const { return combo_; }
    OutlinedFieldFrame* frame() const { return frame_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyInitial();
    void refresh();
    void restyle();

    std::vector<Item> items_;
    std::function<void(const QString&)> onChanged_;
    std::optional<QString> initialValue_;
    TXValidator::Validator validator_;
    std::optional<QString> selected_;
    std::optional<QString> error_;
    OutlinedFieldFrame* frame_ = nullptr;
    QComboBox* combo_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QLabel* arrow_ = nullptr;
    bool updating_ = false;
    bool restyling_ = false;
};
