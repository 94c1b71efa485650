/*
 * Paints the whole table in one widget, without a child per cell. The setters store their data and
 * ask for a repaint; setRows() also renews the geometry, because the height depends on the number
 * of rows. Painting and cells() take the totals from the same totalsLine(), but each formats the
 * extension rows itself, so a change to the row texts has to be made in both.
 */
#include "ui/settings/call_report/call_report_table.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_font.h"
#include "ui/settings/call_report/call_report_figures.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace {
constexpr int kSide = 12;
// The totals line's label: the same in every language.
const char* const kTotals = "Totals";
}  // namespace

CallReportTable::CallReportTable(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void CallReportTable::setRows(const std::optional<QList<CallReportExtensionModel>>& rows)
{
    // No value and an empty list both draw no extension rows, but they differ in the totals: the
    // first reads as unknown, the second as the sums of an empty list.
    rows_ = rows;
    updateGeometry();
    update();
}

void CallReportTable::setHeader(const QStringList& header)
{
    header_ = header;
    update();
}

void CallReportTable::setColumnBase(int width)
{
    if (width == columnBase_) return;
    columnBase_ = width;
    update();
}

int CallReportTable::columnWidth() const
{
    // Until a positive base is set, the table's own width is used. A base of 360 gives 57.6,
    // rounded to 58 pixels for each count column.
    return static_cast<int>(std::round((columnBase_ > 0 ? columnBase_ : width()) * kColumnShare));
}

QStringList CallReportTable::totalsLine() const
{
    const QString label = QString::fromLatin1(kTotals);
    if (!rows_) return {label, CallReportFigures::unknown(), CallReportFigures::unknown(), CallReportFigures::unknown()};
    const CallReportFigures::Sums sums = CallReportFigures::sums(*rows_);
    return {label, QString::number(sums.total), QString::number(sums.inbound), QString::number(sums.outbound)};
}

QList<QStringList> CallReportTable::cells() const
{
    QList<QStringList> out;
    out << header_;
    if (rows_) {
        for (const CallReportExtensionModel& row : *rows_)
            out << QStringList{row.extensionInfo(), QString::number(row.total), QString::number(row.inbound),
                               QString::number(row.outbound)};
    }
    out << totalsLine();
    return out;
}

int CallReportTable::heightForWidth(int) const
{
    // The width plays no part because texts are elided, not wrapped. The last term is the totals
    // line: three rows need 30 + 132 + 44 = 206 pixels.
    return kHeaderHeight + rowCount() * kRowHeight + kRowHeight;
}

QSize CallReportTable::sizeHint() const
{
    return QSize(320, heightForWidth(320));
}

QSize CallReportTable::minimumSizeHint() const
{
    return QSize(200, heightForWidth(200));
}

void CallReportTable::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QuorvixColors& colors = QuorvixColorsX::colors(this);
    const int column = columnWidth();
    const int countsLeft = width() - kSide - 3 * column;
    // With a width of 400 and columns of 64, the counts start at 196 and the name gets 176 pixels.
    // The columns may follow a base wider than the table, so the name width is held at zero or
    // more.
    const int nameWidth = std::max(0, countsLeft - kSide - 8);

    // One line: the first cell at the left, the counts centred in their columns.
    auto line = [&](const QStringList& texts, int top, int height, const QFont& font, const QColor& color) {
        p.setFont(font);
        p.setPen(color);
        const QFontMetrics metrics(font);
        // value() gives an empty string for a missing index, so a header that is not set yet, or
        // is too short, paints blank cells.
        p.drawText(QRect(kSide, top, nameWidth, height), Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(texts.value(0), Qt::ElideRight, nameWidth));
        for (int c = 1; c < 4; ++c) {
            const QRect cell(countsLeft + (c - 1) * column, top, column, height);
            p.drawText(cell, Qt::AlignCenter, metrics.elidedText(texts.value(c), Qt::ElideRight, column));
        }
    };

    p.fillRect(QRect(0, 0, width(), kHeaderHeight), colors.barBackground);
    line(header_, 0, kHeaderHeight, KitFont::font(13, 600), colors.textSecondary);

    int top = kHeaderHeight;
    const QFont rowFont = KitFont::font(14);
    for (int r = 0; r < rowCount(); ++r, top += kRowHeight) {
        // Rows outside the repainted area are skipped, but the loop still advances `top`, which
        // keeps the later rows and the totals line in place.
        if (top + kRowHeight < event->rect().top() || top > event->rect().bottom()) continue;
        const CallReportExtensionModel& row = rows_->at(r);
        line({row.extensionInfo(), QString::number(row.total), QString::number(row.inbound),
              QString::number(row.outbound)},
             top, kRowHeight, rowFont, colors.textPrimary);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colors.divider, 0.8));
        // The 0.8 pen is centred 0.4 above the row's lower edge, so the divider stays inside its
        // own row and the next row does not paint over it.
        p.drawLine(QPointF(0, top + kRowHeight - 0.4), QPointF(width(), top + kRowHeight - 0.4));
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    p.fillRect(QRect(0, top, width(), kRowHeight), colors.barBackground);
    line(totalsLine(), top, kRowHeight, KitFont::font(16, 700), colors.textHeading);
}
