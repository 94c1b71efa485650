#include "ui/base/desktop/desktop_filter_menu_button.h"

#include "res/strings/custom_localizations_delegate.h"
#include "ui/base/desktop/desktop_format.h"
#include "ui/base/desktop/desktop_glyph.h"
#include "ui/base/desktop/desktop_ui.h"
#include "res/theme/quorvix_colors_x.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidgetAction>

#include <algorithm>

namespace {

constexpr int kCheckSlot = 22;

// One option of the menu: the check slot and the label.
class FilterMenuRow : public QWidget {
public:
    FilterMenuRow(QString label, bool selected, std::function<void()> onChoose, QWidget* parent)
        : QWidget(parent), label_(std::move(label)), selected_(selected), onChoose_(std::move(onChoose))
    {
        setAttribute(Qt::WA_Hover);
        setMouseTracking(true);
        setFixedHeight(DesktopFilterMenuButton::kItemHeight);
        setMinimumWidth(kCheckSlot + QFontMetrics(DesktopUI::font(13, 600)).horizontalAdvance(label_) + 40);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const auto& c = QuorvixColorsX::colors(this);
        QPainter p(this);
        if (underMouse()) p.fillRect(rect(), DesktopUI::alpha(c.border, 50));
        const int left = 12;
        if (selected_) {
            DesktopGlyph::check().paint(p, QRectF(left, (height() - 16) / 2.0, 16, 16), c.primary);
        }
        p.setFont(DesktopUI::font(13, selected_ ? 600 : 400));
        p.setPen(c.textPrimary);
        p.drawText(QRect(left + kCheckSlot, 0, width() - left - kCheckSlot - 12, height()),
                   Qt::AlignLeft | Qt::AlignVCenter, label_);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onChoose_) onChoose_();
    }
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave) update();
        return QWidget::event(e);
    }

private:
    QString label_;
    bool selected_;
    std::function<void()> onChoose_;
};

}  // namespace

DesktopFilterMenuButton::DesktopFilterMenuButton(std::vector<Option> options, QVariant selected, QVariant neutral,
                                                 std::function<void(const QVariant&)> onSelected, QWidget* parent)
    : DesktopButtonBase([this] { openMenu(); }, parent),
      options_(std::move(options)),
      selected_(std::move(selected)),
      neutral_(std::move(neutral)),
      onSelected_(std::move(onSelected))
{
    setFixedSize(kSize, kSize);
    setToolTipSource([] { return CustomLocalizationsDelegate::stringsBase->filterAction(); });
}

void DesktopFilterMenuButton::setSelected(const QVariant& value)
{
    selected_ = value;
    update();
}

void DesktopFilterMenuButton::openMenu()
{
    if (menu_) menu_->close();
    const auto& c = QuorvixColorsX::colors(this);
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAttribute(Qt::WA_TranslucentBackground);
    menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    menu->setStyleSheet(QStringLiteral("QMenu { background: %1; border: 1px solid %2; border-radius: 8px; padding: 4px 0; }")
                            .arg(c.popupBackground.name(QColor::HexArgb), c.border.name(QColor::HexArgb)));
    QAction* initial = nullptr;
    for (int i = 0; i < static_cast<int>(options_.size()); ++i) {
        const bool isSelected = options_[i].first == selected_;
        auto* action = new QWidgetAction(menu);
        action->setDefaultWidget(
            new FilterMenuRow(desktopFilterLabel(options_[i].second), isSelected, [this, i] { choose(i); }, menu));
        // Enter on the keyboard-selected item.
        connect(action, &QAction::triggered, this, [this, i] { choose(i); });
        menu->addAction(action);
        if (isSelected) initial = action;
    }
    if (initial) menu->setActiveAction(initial);
    menu_ = menu;
    menu->ensurePolished();
    menu->popup(menuPosition(menu->sizeHint()));
}

QPoint DesktopFilterMenuButton::menuPosition(const QSize& menuSize) const
{
    // The window's area on its screen: the menu opens whole inside both.
    QRect bounds(window()->mapToGlobal(QPoint(0, 0)), window()->size());
    if (const QScreen* shown = screen()) {
        const QRect onScreen = bounds.intersected(shown->availableGeometry());
        bounds = onScreen.isEmpty() ? shown->availableGeometry() : onScreen;
    }
    const QRect button(mapToGlobal(QPoint(0, 0)), size());
    QPoint at(button.left(), button.bottom() + 1);
    // Where it would run past the window's right edge: its right edge on
    // the button's, then further left as its width needs, never past the
    // window's left edge.
    if (at.x() + menuSize.width() > bounds.right() + 1) {
        at.setX(std::min(button.right() + 1, bounds.right() + 1) - menuSize.width());
        at.setX(std::max(at.x(), bounds.left()));
    }
    // Above the button when there is no room under it.
    if (at.y() + menuSize.height() > bounds.bottom() + 1 && button.top() - menuSize.height() >= bounds.top())
        at.setY(button.top() - menuSize.height());
    return at;
}

void DesktopFilterMenuButton::choose(int index)
{
    if (index < 0 || index >= static_cast<int>(options_.size())) return;
    if (menu_) menu_->close();
    const QVariant value = options_[index].first;
    if (onSelected_) onSelected_(value);
}

void DesktopFilterMenuButton::paintEvent(QPaintEvent*)
{
    const auto& c = QuorvixColorsX::colors(this);
    const bool active = filterActive();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor fill = active ? DesktopUI::alpha(c.primary, 16) : DesktopUI::alpha(c.border, 35);
    if (hovered()) fill = DesktopUI::blend(DesktopUI::alpha(c.textPrimary, 4), fill);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 10, 10);
    DesktopGlyph::filterList().paint(p, QRectF(QRectF(rect()).center() - QPointF(8.5, 8.5), QSizeF(17, 17)),
                                     active ? c.primary : c.textSecondary);
    if (active) {
        p.setBrush(c.primary);
        p.drawEllipse(QRectF(width() - 5 - 6, 5, 6, 6));
    }
}
