#pragma once

#include "ui/settings/destination_ui_model.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;
class TXText;

// The body of the two business-number pickers, set in a settings sheet's
// scrolling column: a heading, a line, and one row per number (a ring, filled when chosen; the description when there is
// one; the number in display form), each followed by a line.
class DestinationPickerView : public QWidget {
    Q_OBJECT
public:
    DestinationPickerView(const QString& heading, std::function<void(const Destination&)> picked,
                          QWidget* parent = nullptr);

    void setRows(const QList<DestinationUIModel>& rows);
    void setHeading(const QString& heading);
    const QList<DestinationUIModel>& rows() const { return rows_; }
    // A click on the row at `index`.
    void pick(int index);

private:
    std::function<void(const Destination&)> picked_;
    QList<DestinationUIModel> rows_;
    TXText* heading_ = nullptr;
    QVBoxLayout* list_ = nullptr;
};
