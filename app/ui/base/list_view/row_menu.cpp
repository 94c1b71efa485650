#include "ui/base/list_view/row_menu.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_ui.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWidgetAction>

namespace {

class RowMenuEntryView : public QWidget {
public:
    RowMenuEntryView(RowMenu::Entry entry, std::function<void()> onChoose, QWidget* parent)
        : QWidget(parent), entry_(std::move(entry)), onChoose_(std::move(onChoose))
    {
        setAttribute(Qt::WA_Hover);
        setMouseTracking(true);
        setFixedHeight(RowMenu::kEntryHeight);
        setMinimumWidth(12 + 18 + 10 + QFontMetrics(DesktopUI::font(13, 500)).horizontalAdvance(entry_.label) + 24);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(entry_.label);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const auto& c = QuorvixColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) p.fillRect(rect(), DesktopUI::alpha(c.border, 50));
        const QColor fg = entry_.destructive ? c.error : c.textPrimary;
        entry_.glyph.paint(p, QRectF(12, (height() - 18) / 2.0, 18, 18), entry_.destructive ? c.error : c.textSecondary);
        p.setFont(DesktopUI::font(13, 500));
        p.setPen(fg);
        p.drawText(QRect(40, 0, width() - 52, height()), Qt::AlignLeft | Qt::AlignVCenter, entry_.label);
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
    RowMenu::Entry entry_;
    std::function<void()> onChoose_;
};

}  // namespace

QMenu* RowMenu::open(QWidget* context, const QPoint& globalPos, const QList<Entry>& entries,
                     std::function<void(int)> chosen)
{
    const auto& c = QuorvixColorsX::colors(context);
    auto* menu = new QMenu(context);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAttribute(Qt::WA_TranslucentBackground);
    menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    menu->setStyleSheet(QStringLiteral("QMenu { background: %1; border: 1px solid %2; border-radius: 8px; padding: 4px 0; }")
                            .arg(c.popupBackground.name(QColor::HexArgb), c.border.name(QColor::HexArgb)));
    QPointer<QMenu> guard(menu);
    for (const Entry& entry : entries) {
        const int id = entry.id;
        // The menu closes first; the action then runs once.
        auto choose = [guard, chosen, id] {
            if (guard) guard->close();
            if (chosen) chosen(id);
        };
        auto* action = new QWidgetAction(menu);
        action->setText(entry.label);
        action->setDefaultWidget(new RowMenuEntryView(entry, choose, menu));
        QObject::connect(action, &QAction::triggered, menu, choose);
        menu->addAction(action);
    }
    menu->popup(globalPos);
    return menu;
}
