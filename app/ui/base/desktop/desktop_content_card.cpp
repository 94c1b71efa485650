#include "ui/base/desktop/desktop_content_card.h"

#include "ui/base/desktop/desktop_rounded_card.h"
#include "ui/base/desktop/desktop_shadow.h"
#include "ui/base/desktop/desktop_ui.h"
#include "res/theme/quorvix_colors_x.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The outline, laid over the body so the body never covers it.
class CardOutline : public QWidget {
public:
    explicit CardOutline(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QuorvixColorsX::colors(this).border, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), DesktopContentCard::kRadius,
                          DesktopContentCard::kRadius);
    }
};

}  // namespace

DesktopContentCard::DesktopContentCard(QWidget* body, QWidget* parent) : QWidget(parent), body_(body)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kInset, 0, kInset, kInset);
    layout->setSpacing(0);
    if (body) {
        layout->addWidget(body);
        body->installEventFilter(this);
    }
    outline_ = new CardOutline(this);
}

QRect DesktopContentCard::cardRect() const
{
    return rect().adjusted(kInset, 0, -kInset, -kInset);
}

void DesktopContentCard::paintEvent(QPaintEvent*)
{
    const auto& c = QuorvixColorsX::colors(this);
    QPainter p(this);
    const QRectF card(cardRect());
    const QColor shadow(0x0C, 0x1C, 0x34);
    DesktopShadow{DesktopUI::alpha(shadow, 10), 26, -18, QPointF(0, 10)}.paint(p, card, kRadius);
    DesktopShadow{DesktopUI::alpha(shadow, 4), 2, 0, QPointF(0, 1)}.paint(p, card, kRadius);
    DesktopRoundedCard::paint(p, card, kRadius, c.cardBackground);
}

void DesktopContentCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    outline_->setGeometry(cardRect());
    outline_->raise();
    updateMask();
}

bool DesktopContentCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == body_ && event->type() == QEvent::Resize) updateMask();
    return QWidget::eventFilter(watched, event);
}

void DesktopContentCard::updateMask()
{
    if (!body_) return;
    // The body is clipped to radius 13 inside the outline.
    const QRect r = body_->rect();
    if (r.isEmpty()) return;
    QPainterPath path;
    path.addRoundedRect(QRectF(r), kRadius - 1, kRadius - 1);
    body_->setMask(QRegion(path.toFillPolygon().toPolygon()));
}
