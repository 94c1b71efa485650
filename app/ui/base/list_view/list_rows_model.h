#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

// The rows of a list screen as a Qt list model: the rows are values held in
// one list, drawn by a painted delegate (PaintedRowDelegate), never a widget
// per row, so a list grown by paging to thousands of rows stays small.
//
// setRows() takes the whole list each time, as controllers publish it: a
// list that only grew at its end (a further page) inserts the new rows and
// keeps the view's scroll position and hover; anything else resets the view.
template <class Row>
class ListRowsModel : public QAbstractListModel {
public:
    // The text of a row for accessibility and for Qt::DisplayRole.
    using TextOf = std::function<QString(const Row&)>;

    explicit ListRowsModel(TextOf textOf = nullptr, QObject* parent = nullptr)
        : QAbstractListModel(parent), textOf_(std::move(textOf))
    {
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size()) return {};
        if ((role == Qt::DisplayRole || role == Qt::AccessibleTextRole) && textOf_) return textOf_(rows_[index.row()]);
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

    void setRows(QList<Row> rows)
    {
        const qsizetype held = rows_.size();
        if (rows.size() > held && startsWith(rows)) {
            beginInsertRows(QModelIndex(), static_cast<int>(held), static_cast<int>(rows.size() - 1));
            rows_ = std::move(rows);
            endInsertRows();
            return;
        }
        if (rows.size() == held && rows == rows_) return;
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }

    // One row changed in place (a row the controller updated without
    // publishing the list); the view repaints that row only.
    void replaceRow(int row, Row value)
    {
        if (row < 0 || row >= rows_.size()) return;
        rows_[row] = std::move(value);
        const QModelIndex at = index(row);
        emit dataChanged(at, at);
    }

    const QList<Row>& rows() const { return rows_; }
    const Row& rowAt(int row) const { return rows_.at(row); }
    bool isEmpty() const { return rows_.isEmpty(); }

private:
    bool startsWith(const QList<Row>& rows) const
    {
        for (qsizetype i = 0; i < rows_.size(); ++i)
            if (!(rows[i] == rows_[i])) return false;
        return true;
    }

    TextOf textOf_;
    QList<Row> rows_;
};
