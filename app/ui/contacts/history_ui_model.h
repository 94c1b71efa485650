#pragma once

#include "domain/models/history_model.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// One row of a number's history: the entry, its position in the list and
// whether it is shown expanded.
struct HistoryUIModel {
    std::shared_ptr<const HistoryModel> history;
    int index = 0;
    bool expanded = false;

    bool operator==(const HistoryUIModel& other) const
    {
        return history == other.history && index == other.index && expanded == other.expanded;
    }

    // Expands the row at `index` (collapses it when it was expanded) and
    // collapses every other row: at most one row is expanded.
    static void select(QList<HistoryUIModel>& rows, int index);
};

// What a history row's basic line shows.
struct HistoryRowText {
    enum class Icon { none, message, callDirection };

    Icon icon = Icon::none;
    // For a call: "missedCall" for a missed call, else its direction.
    QString direction;
    QString title;
    QString subtitle;
    // "Not Delivered" for a message the service could not deliver.
    std::optional<QString> extraLabel;

    // The line of a call or a message; an entry of any other kind shows
    // nothing (Icon::none, empty texts).
    static HistoryRowText of(const HistoryModel& entry);
};
