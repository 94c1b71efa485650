/*
 * Builds a column of clickable rows under a one-line header, each painted by ActionRow and tied to
 * its action by index. A click and a direct call both go through press(), which closes the sheet
 * and then runs the action. The glyph functions at the end supply line drawings given as SVG
 * elements, which a row paints in the theme's primary colour.
 */
#include "ui/message/conversation/entity_action_sheet.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_font.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/navigation_utils.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// One row: the icon in the primary colour and the label, 48 high.
class ActionRow : public QWidget {
public:
    ActionRow(const SheetAction& action, std::function<void()> onPress, QWidget* parent)
        : QWidget(parent), icon_(action.icon), label_(action.label), onPress_(std::move(onPress))
    {
        setFixedHeight(kHeight);
        setCursor(Qt::PointingHandCursor);
        // Repaints the row when the pointer enters or leaves, which paintEvent() relies on for its
        // underMouse() tint.
        setAttribute(Qt::WA_Hover);
        setAccessibleName(label_);
    }
    static constexpr int kHeight = 48;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QuorvixColors& c = QuorvixColorsX::colors(this);
        if (underMouse()) {
            QColor hover = c.primary;
            hover.setAlphaF(0.06);
            p.fillRect(rect(), hover);
        }
        icon_.paint(p, QRectF(16, (height() - 22) / 2.0, 22, 22), c.primary);
        p.setPen(c.textPrimary);
        p.setFont(KitFont::font(14));
        // The text starts at 58 (16 margin, 22 icon, 20 gap) and keeps 16 free at the right, so a
        // row 300 wide leaves 226 for the label before it is elided.
        const QRect text(16 + 22 + 20, 0, width() - 16 - 22 - 20 - 16, height());
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(label_, Qt::ElideRight, text.width()));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Releasing outside the row cancels the click, so a press can be taken back by dragging
        // away.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onPress_) onPress_();
    }

private:
    DesktopGlyph icon_;
    QString label_;
    std::function<void()> onPress_;
};

}  // namespace

EntityActionSheet::EntityActionSheet(const QString& header, QList<SheetAction> actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("EntityActionSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 14, 0, 8);
    column->setSpacing(0);
    TXText::Style headerStyle;
    headerStyle.size = 13;
    headerStyle.maxLines = 1;
    headerStyle.themeColor = &QuorvixColors::textSecondary;
    header_ = new TXText(header, headerStyle, this);
    auto* headerBox = new QHBoxLayout();
    headerBox->setContentsMargins(16, 0, 16, 8);
    headerBox->addWidget(header_);
    column->addLayout(headerBox);
    // Reads the member actions_, since the parameter of nearly the same name has already been
    // moved from.
    for (int i = 0; i < actions_.size(); ++i) {
        auto* row = new ActionRow(actions_.at(i), [this, i] { press(i); }, this);
        rows_.append(row);
        column->addWidget(row);
    }
}

QString EntityActionSheet::header() const
{
    return header_->text();
}

void EntityActionSheet::press(int index)
{
    if (index < 0 || index >= actions_.size()) return;
    // The sheet goes first; the action may open another view.
    const std::function<void()> action = actions_.at(index).action;
    NavigationUtils::pop(this);
    // A row without an action just closes the sheet; calling an empty std::function would throw.
    if (action) action();
}

DesktopGlyph EntityActionSheet::globe()
{
    // The last path is two arcs of radius 14 between the top and bottom of the circle, which bulge
    // about 3.3 to each side as a meridian.
    return DesktopGlyph::fromSvgElements(
        "<circle cx=\"12\" cy=\"12\" r=\"9\"/><path d=\"M3 12h18\"/>"
        "<path d=\"M12 3a14 14 0 0 1 0 18a14 14 0 0 1 0-18z\"/>");
}

DesktopGlyph EntityActionSheet::mail()
{
    return DesktopGlyph::fromSvgElements(
        "<rect x=\"3\" y=\"5\" width=\"18\" height=\"14\" rx=\"2\"/><path d=\"M3.5 6.5l8.5 6.5 8.5-6.5\"/>");
}

DesktopGlyph EntityActionSheet::mapMarker()
{
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M12 21s-6.5-5.6-6.5-11a6.5 6.5 0 0 1 13 0c0 5.4-6.5 11-6.5 11z\"/>"
        "<circle cx=\"12\" cy=\"10\" r=\"2.5\"/>");
}

DesktopGlyph EntityActionSheet::copy()
{
    // The rear sheet is an open path that stops where the front one covers it, so no hidden lines
    // show through the outline.
    return DesktopGlyph::fromSvgElements(
        "<rect x=\"9\" y=\"9\" width=\"11\" height=\"11\" rx=\"2\"/>"
        "<path d=\"M5 15H4a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1h10a1 1 0 0 1 1 1v1\"/>");
}

DesktopGlyph EntityActionSheet::share()
{
    // The two lines start and end at about the radius of the dots, 2.5 from their centres, so they
    // don't run into the outlined circles.
    return DesktopGlyph::fromSvgElements(
        "<circle cx=\"18\" cy=\"5\" r=\"2.5\"/><circle cx=\"6\" cy=\"12\" r=\"2.5\"/>"
        "<circle cx=\"18\" cy=\"19\" r=\"2.5\"/><path d=\"M8.2 10.8l7.6-4.4M8.2 13.2l7.6 4.4\"/>");
}
