/*
 * Turns a fax into the display data of one list row and paints its status pill. Received and sent
 * faxes have separate builders that fill the same row type and choose fallbacks when a name or
 * number is missing. The status id decides the icon and the pill colour, while the status name
 * decides whether there is a pill at all. Measuring and painting the pill share one font and one
 * padding, so room can be reserved for it beforehand.
 */
#include "ui/fax/fax_rows.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/strings/strings_base.h"
#include "res/theme/quorvix_colors.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_ui.h"
#include "utils/app_utils.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

const StringsBase& S()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

// An absent number and an empty one both give an empty string, so neither reaches the formatter.
QString formatted(const std::optional<QString>& number)
{
    if (!number || number->isEmpty()) return QString();
    return AppUtils::showPhoneNumberInFormat(*number);
}

QFont pillFont()
{
    QFont font = DesktopUI::font(10.5, 700);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    return font;
}

constexpr qreal kPillPadding = 8;
constexpr qreal kPillHeight = 20;

}  // namespace

FaxRow FaxRows::faxInboxListItem(const FaxModel& fax)
{
    FaxRow row;
    const QString number = formatted(fax.faxCallerIdNumber);
    // Trimmed so that a name made of blanks counts as missing and the number becomes the title.
    const QString name = fax.faxCallerIdName.value_or(QString()).trimmed();
    row.leading = FaxRow::Leading::received;
    row.title = name.isEmpty() ? number : name;
    row.subtitle = S().from() + QStringLiteral(": ") + number;
    row.date = fax.faxDate;
    row.actions = {FaxRow::Action::download};
    row.actionSlots = 1;
    return row;
}

FaxRow FaxRows::faxOutboxListItem(const FaxModel& fax, const QString& searchText)
{
    FaxRow row;
    const QString destination = fax.faxDestination && !fax.faxDestination->isEmpty()
        ? S().to() + QStringLiteral(": ") + formatted(fax.faxDestination)
        : QString();
    const QString pages = QString::number(fax.faxEpoch) + QLatin1Char(' ') + S().pages();
    const QString recipient = fax.recipientName.value_or(QString());
    row.title = recipient.isEmpty() ? destination : recipient;
    QStringList parts;
    // Without a recipient name the destination is already the title, so the subtitle holds just
    // the pages. With a name, the destination moves here in front of the pages.
    if (!destination.isEmpty() && destination != row.title) parts << destination;
    parts << pages;
    row.subtitle = parts.join(QStringLiteral(" · "));
    row.searchText = searchText;
    row.leading = getStatusIndicator(fax.status);
    if (fax.status && !fax.status->name.trimmed().isEmpty()) row.pill = fax.status;
    row.date = fax.faxDate;
    // A fax without a status can be resent too. While one is in progress the list holds download
    // alone, yet two slots stay reserved below.
    if (!fax.status || fax.status->id != kInProgress) row.actions << FaxRow::Action::resend;
    row.actions << FaxRow::Action::download;
    row.actionSlots = 2;
    return row;
}

FaxRow::Leading FaxRows::getStatusIndicator(const std::optional<FaxStatus>& status)
{
    if (!status) return FaxRow::Leading::noStatus;
    switch (status->id) {
    case kInProgress: return FaxRow::Leading::inProgress;
    case kDelivered: return FaxRow::Leading::delivered;
    case kFailed: return FaxRow::Leading::failed;
    default: return FaxRow::Leading::none;
    }
}

QColor FaxRows::statusColor(int statusId, const QuorvixColors& colors)
{
    if (statusId == kDelivered) return colors.badge;
    if (statusId == kFailed) return colors.error;
    return colors.primary;
}

qreal FaxRows::faxStatusPillWidth(const FaxStatus& status)
{
    // Measures the upper-case text because that is what gets painted. A text 50 wide gives a pill
    // of 50 + 2 * 8 = 66.
    return QFontMetricsF(pillFont()).horizontalAdvance(status.name.toUpper()) + 2 * kPillPadding;
}

qreal FaxRows::faxStatusPill(QPainter& p, qreal right, qreal middle, const FaxStatus& status, const QWidget* view)
{
    const QColor color = statusColor(status.id, QuorvixColorsX::colors(view));
    const qreal width = faxStatusPillWidth(status);
    // With right 300, middle 30 and width 66 the box spans 234 to 300 across and 20 to 40 down.
    const QRectF box(right - width, middle - kPillHeight / 2, width, kPillHeight);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = color;
    fill.setAlphaF(0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, kPillHeight / 2, kPillHeight / 2);
    p.setFont(pillFont());
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, status.name.toUpper());
    p.restore();
    return width;
}
