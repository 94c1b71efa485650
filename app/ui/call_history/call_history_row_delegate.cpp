#include "ui/call_history/call_history_row_delegate.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_ui.h"
#include "ui/base/list/list_item_metrics.h"
#include "ui/base/list_view/row_text.h"
#include "ui/call_history/call_direction_icon.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr int kButtonSize = 28;
constexpr int kActionGap = 2;
constexpr int kRecordingGap = 4;
constexpr int kLeadingGap = 12;
constexpr int kTimeGap = 10;

QFont nameFont()
{
    return DesktopUI::font(13, 600);
}

QFont secondaryFont()
{
    return DesktopUI::font(12);
}

}  // namespace

CallHistoryRowDelegate::CallHistoryRowDelegate(RowOf rowOf, QObject* parent)
    : PaintedRowDelegate(parent), rowOf_(std::move(rowOf))
{
}

DesktopGlyph CallHistoryRowDelegate::voicemailGlyph()
{
    return DesktopGlyph::fromSvgElements(
        "<circle cx=\"6.5\" cy=\"12\" r=\"3.5\"/><circle cx=\"17.5\" cy=\"12\" r=\"3.5\"/><path d=\"M6.5 15.5h11\"/>");
}

int CallHistoryRowDelegate::timeWidth(const CallHistoryRow& row) const
{
    const QFontMetricsF metrics(secondaryFont());
    return std::max(kTimeWidth, static_cast<int>(std::ceil(metrics.horizontalAdvance(row.time))) + 2);
}

QList<RowButton> CallHistoryRowDelegate::layoutButtons(const CallHistoryRow& row, const QRect& rect,
                                                       const QWidget*) const
{
    const auto& s = *CustomLocalizationsDelegate::stringsBase;
    // From the right: the time, a gap, then the buttons right to left.
    int right = rect.right() + 1 - kSidePadding - timeWidth(row) - kTimeGap;
    const int top = rect.top() + (rect.height() - kButtonSize) / 2;
    QList<RowButton> out;
    for (auto it = row.buttons.crbegin(); it != row.buttons.crend(); ++it) {
        RowButton b;
        b.id = static_cast<int>(it->button);
        b.enabled = it->enabled;
        const bool recording = it->button == CallRowButton::play || it->button == CallRowButton::download;
        b.look = recording ? RowButton::Look::recording : RowButton::Look::action;
        const int gap = recording ? kRecordingGap : kActionGap;
        b.rect = QRect(right - kButtonSize, top, kButtonSize, kButtonSize);
        right -= kButtonSize + gap;
        switch (it->button) {
        case CallRowButton::call: b.menuIcon = WebMenuIcon::calls; b.tooltip = s.actionCall(); break;
        case CallRowButton::message: b.menuIcon = WebMenuIcon::conversations; b.tooltip = s.actionSendMessage(); break;
        case CallRowButton::history: b.menuIcon = WebMenuIcon::history; b.tooltip = s.history(); break;
        case CallRowButton::menu: b.menuIcon = WebMenuIcon::more; break;
        case CallRowButton::play: b.menuIcon = WebMenuIcon::play; b.tooltip = s.actionPlayRecording(); break;
        case CallRowButton::download: b.menuIcon = WebMenuIcon::download; b.tooltip = s.downloadAction(); break;
        }
        out.prepend(b);
    }
    return out;
}

QList<RowButton> CallHistoryRowDelegate::buttons(const QModelIndex& index, const QRect& rect,
                                                 const QWidget* view) const
{
    if (!index.isValid() || !rowOf_) return {};
    return layoutButtons(rowOf_(index.row()), rect, view);
}

void CallHistoryRowDelegate::paintRow(QPainter& p, const QRect& rect, const QModelIndex& index, const RowState&,
                                      const QWidget* view) const
{
    if (!rowOf_) return;
    const CallHistoryRow row = rowOf_(index.row());
    const auto& c = QuorvixColorsX::colors(view);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The leading slot, the icon at 20.
    const int slot = ListItemMetrics::leadingSize;
    const QRectF leading(rect.left() + kSidePadding, rect.top() + (rect.height() - slot) / 2.0, slot, slot);
    const QRectF icon(leading.center() - QPointF(10, 10), QSizeF(20, 20));
    if (row.voicemail) voicemailGlyph().paint(p, icon, c.primary);
    else CallDirectionIcon::paint(p, icon, row.direction, view);

    const QList<RowButton> laidOut = layoutButtons(row, rect, view);
    const int textLeft = static_cast<int>(leading.right()) + kLeadingGap;
    int textRight = rect.right() + 1 - kSidePadding - timeWidth(row) - kTimeGap;
    if (!laidOut.isEmpty()) textRight = laidOut.first().rect.left() - 8;
    const qreal lineHeight = 18;
    const qreal middle = rect.top() + rect.height() / 2.0;
    const QRectF nameBox(textLeft, middle - lineHeight - 1, std::max(0, textRight - textLeft), lineHeight);
    const QRectF secondBox(textLeft, middle + 1, std::max(0, textRight - textLeft), lineHeight);
    RowText::paintHighlighted(p, nameBox, row.name, search_, nameFont(), row.missed ? c.error : c.textPrimary,
                              c.warning);
    RowText::paintElided(p, secondBox, row.secondLine, secondaryFont(), c.textSecondary);

    const int width = timeWidth(row);
    const QRectF timeBox(rect.right() + 1 - kSidePadding - width, rect.top(), width, rect.height());
    RowText::paintElided(p, timeBox, row.time, secondaryFont(), c.textSecondary, Qt::AlignRight);
}
