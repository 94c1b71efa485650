#include "ui/call/transfer/transfer_list_model.h"

#include "ui/base/desktop/desktop_format.h"
#include "ui/call/call_texts.h"
#include "ui/call/transfer/transfer_picker_model.h"
#include "utils/app_utils.h"

namespace {

TransferListModel::Row section(const QString& title)
{
    TransferListModel::Row r;
    r.kind = TransferListModel::Kind::section;
    r.title = title.toUpper();
    return r;
}

TransferListModel::Row usageRow(const TransferUsage& u, bool recent)
{
    TransferListModel::Row r;
    r.kind = TransferListModel::Kind::usage;
    const QString shown = u.is_extension ? u.target : AppUtils::showPhoneNumberInFormat(u.target);
    r.title = u.label;
    r.subtitle = shown == u.label ? QString() : shown;
    const QString when = desktopRelativeDate(nullptr, u.last_used);
    r.trailing = recent ? when : callStrings().transferUses(u.count) + QStringLiteral(" · ") + when;
    r.isExtension = u.is_extension;
    r.highlighted = recent;
    r.target = u.target;
    return r;
}

}  // namespace

TransferListModel::TransferListModel(TransferPickerModel* picker, QObject* parent)
    : QAbstractListModel(parent), picker_(picker)
{
    rebuild();
}

void TransferListModel::rebuild()
{
    QList<Row> rows;
    if (!picker_->loading()) {
        if (picker_->showsRecent()) {
            rows << section(callStrings().transferRecent());
            rows << usageRow(*picker_->lastUsed(), true);
        }
        if (picker_->showsMostUsed()) {
            rows << section(callStrings().transferMostUsed());
            for (const TransferUsage& u : picker_->mostUsed()) rows << usageRow(u, false);
        }
        rows << section(callStrings().transferExtensions());
        const QList<Extension> extensions = picker_->filteredExtensions();
        if (extensions.isEmpty()) {
            Row none;
            none.kind = Kind::noMatches;
            none.title = callStrings().transferNoMatches();
            rows << none;
        }
        for (const Extension& e : extensions) {
            Row r;
            r.kind = Kind::extension;
            r.title = e.description;
            r.subtitle = e.extension;
            r.isExtension = true;
            r.target = e.extension;
            rows << r;
        }
    }
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int TransferListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant TransferListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const Row& r = rows_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return r.title;
    case KindRole:
        return static_cast<int>(r.kind);
    case SubtitleRole:
        return r.subtitle;
    case TrailingRole:
        return r.trailing;
    case IsExtensionRole:
        return r.isExtension;
    case HighlightRole:
        return r.highlighted;
    case TargetRole:
        return r.target;
    default:
        return {};
    }
}

Qt::ItemFlags TransferListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= rows_.size()) return Qt::NoItemFlags;
    return rows_.at(index.row()).target.isEmpty() ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
