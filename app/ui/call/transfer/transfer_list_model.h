#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

class TransferPickerModel;

// The rows of the transfer picker's list: section titles, the "Recent" and
// "Most used" usage rows, the extension rows and the no-match line, built
// from the picker's model each time it changes.
class TransferListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind { section, usage, extension, noMatches };
    enum Role {
        KindRole = Qt::UserRole + 1,
        SubtitleRole,
        TrailingRole,
        IsExtensionRole,
        HighlightRole,
        TargetRole,
    };

    struct Row {
        Kind kind = Kind::section;
        QString title;
        QString subtitle;  // "" leaves the line out
        QString trailing;
        bool isExtension = false;
        bool highlighted = false;
        QString target;  // what a click transfers to; "" for no action
    };

    explicit TransferListModel(TransferPickerModel* picker, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const QList<Row>& rows() const { return rows_; }
    // Builds the rows again from the picker's model.
    void rebuild();

private:
    TransferPickerModel* picker_;
    QList<Row> rows_;
};
