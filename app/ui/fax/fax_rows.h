#pragma once

#include "domain/models/fax_model.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class QPainter;
class QRectF;
class QWidget;
struct QuorvixColors;

// What a row of the fax lists shows, made from a fax when it is painted.
struct FaxRow {
    // The leading icon: a received fax, a sent fax by its status.
    enum class Leading { received, noStatus, inProgress, delivered, failed, none };
    enum class Action { resend, download };

    Leading leading = Leading::none;
    QString title;
    QString subtitle;
    // The text marked in the title (the Sent list's search).
    QString searchText;
    // The status pill, when the status has a name.
    std::optional<FaxStatus> pill;
    std::optional<QDateTime> date;
    // The date as the list shows it (relative to today, in the language
    // shown), made by the list when it builds the row.
    QString dateText;
    QList<Action> actions;
    // The room kept for actions, so that the dates of a list line up.
    int actionSlots = 0;
};

// The row builders of the fax lists.
namespace FaxRows {

constexpr int kInProgress = 1;
constexpr int kDelivered = 2;
constexpr int kFailed = 3;

// A received fax: the caller's name (or number) over "From: number", the
// download action.
FaxRow faxInboxListItem(const FaxModel& fax);
// A sent fax: the recipient's name (or "To: number") over the number and the
// pages, its status, resend (not while in progress) and download.
FaxRow faxOutboxListItem(const FaxModel& fax, const QString& searchText);
// The leading icon for a sent fax's status.
FaxRow::Leading getStatusIndicator(const std::optional<FaxStatus>& status);
// The colour of a status (pill and icon).
QColor statusColor(int statusId, const QuorvixColors& colors);
// Paints the status pill right-aligned at `right`, vertically centred on
// `middle`; answers its width.
qreal faxStatusPill(QPainter& painter, qreal right, qreal middle, const FaxStatus& status, const QWidget* view);
qreal faxStatusPillWidth(const FaxStatus& status);

}  // namespace FaxRows
