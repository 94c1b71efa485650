/*
 * Draws and hit-tests a fixed-size popup by hand, with no child widgets. Painting, hovering and
 * clicking all take a row's place from rowRect(), so they agree on it. open() pushes the dialog on
 * the navigator, a left release on a row reaches choose(), and the id popped there comes back
 * through the callback given to pushDialog(). After construction only hovered_ changes.
 */
#include "ui/message/conversation/conversation_choice_dialog.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_font.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/navigation_utils.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kWidth = 320;
constexpr int kTitleHeight = 52;
constexpr int kRowHeight = 48;

}  // namespace

ConversationChoiceDialog::ConversationChoiceDialog(const QString& title, QList<Row> rows, QWidget* parent)
    : QWidget(parent), title_(title), rows_(std::move(rows))
{
    setObjectName(QStringLiteral("ConversationChoiceDialog"));
    // Without tracking, move events would come only while a button is held, and the hover would
    // not follow the pointer.
    setMouseTracking(true);
    setFixedSize(sizeHint());
}

QSize ConversationChoiceDialog::sizeHint() const
{
    // Three rows give 52 + 3 * 48 + 12 = 208; the last 12 pixels stay empty below the rows. The
    // constructor fixes this size once, so rows_ must be filled before it asks.
    return QSize(kWidth, kTitleHeight + int(rows_.size()) * kRowHeight + 12);
}

QRect ConversationChoiceDialog::rowRect(int index) const
{
    // Index 2 starts at 52 + 2 * 48 = 148.
    return QRect(0, kTitleHeight + index * kRowHeight, width(), kRowHeight);
}

void ConversationChoiceDialog::open(QWidget* context, const QString& title, QList<Row> rows,
                                    std::function<void(const QString&)> chosen)
{
    AppNavigator* nav = AppNavigator::of(context);
    // With no navigator nothing opens and `chosen` is not called.
    if (!nav) return;
    auto* dialog = new ConversationChoiceDialog(title, std::move(rows));
    nav->pushDialog(dialog, dialog->size(), [chosen](const QVariant& result) {
        // An invalid result means that no row was chosen.
        if (result.isValid() && chosen) chosen(result.toString());
    });
}

void ConversationChoiceDialog::choose(const QString& id)
{
    NavigationUtils::pop(this, id);
}

void ConversationChoiceDialog::paintEvent(QPaintEvent*)
{
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c.popupBackground);
    p.drawRoundedRect(QRectF(rect()), 16, 16);
    const QFont titleFont = KitFont::font(16, 700);
    p.setFont(titleFont);
    p.setPen(c.textHeading);
    p.drawText(QRect(20, 0, width() - 40, kTitleHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(titleFont).elidedText(title_, Qt::ElideRight, width() - 40));
    for (int i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_.at(i);
        const QRect r = rowRect(i);
        if (i == hovered_) {
            QColor hover = c.border;
            hover.setAlphaF(0.45);
            p.fillRect(r, hover);
        }
        const QRectF icon(20, r.center().y() - 11, 22, 22);
        if (row.channel) MessageChannelIcon::paint(p, icon, *row.channel, this);
        else row.glyph.paint(p, icon, c.primary);
        const QFont font = KitFont::font(15, row.current ? 700 : 400);
        p.setFont(font);
        p.setPen(c.textPrimary);
        // At a width of 320 the current row's label ends at 268, clear of the check mark that
        // starts at 278; other labels may run to 300.
        const int textRight = row.current ? width() - 52 : width() - 20;
        p.drawText(QRect(56, r.top(), textRight - 56, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(font).elidedText(row.label, Qt::ElideRight, textRight - 56));
        if (row.current) DesktopGlyph::check().paint(p, QRectF(width() - 42, r.center().y() - 11, 22, 22), c.primary);
    }
}

void ConversationChoiceDialog::mouseMoveEvent(QMouseEvent* event)
{
    int hovered = -1;
    for (int i = 0; i < rows_.size(); ++i)
        if (rowRect(i).contains(event->position().toPoint())) hovered = i;
    setCursor(hovered >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Repaints only when the pointer enters another row or leaves them, not on each move.
    if (hovered != hovered_) {
        hovered_ = hovered;
        update();
    }
}

void ConversationChoiceDialog::leaveEvent(QEvent*)
{
    // No move event follows once the pointer is outside, so the highlight has to be cleared here.
    hovered_ = -1;
    update();
}

void ConversationChoiceDialog::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    for (int i = 0; i < rows_.size(); ++i)
        if (rowRect(i).contains(event->position().toPoint())) {
            // The choice pops the dialog, so the loop ends at once and touches no member
            // afterwards.
            choose(rows_.at(i).id);
            return;
        }
}
