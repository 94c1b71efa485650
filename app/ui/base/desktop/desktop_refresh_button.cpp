#include "ui/base/desktop/desktop_refresh_button.h"

#include "res/strings/custom_localizations_delegate.h"
#include "ui/base/desktop/desktop_color_transition.h"
#include "ui/base/desktop/desktop_glyph.h"
#include "ui/base/desktop/desktop_ui.h"
#include "res/theme/quorvix_colors_x.h"

#include <QFutureWatcher>
#include <QPainter>
#include <QPointer>
#include <QTimer>

DesktopRefreshButton::DesktopRefreshButton(AsyncAction action, QWidget* parent)
    : DesktopButtonBase([this] { run(); }, parent), asyncAction_(std::move(action))
{
    setFixedSize(kSize, kSize);
    setToolTipSource([] { return CustomLocalizationsDelegate::stringsBase->refreshAction(); });
    transition_ = new DesktopColorTransition(this, 200);
    spin_ = new QTimer(this);
    spin_->setInterval(16);
    connect(spin_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 8) % 360;
        update();
    });
}

QFuture<void> DesktopRefreshButton::run()
{
    if (busy_ || !asyncAction_) return QFuture<void>();
    setBusy(true);
    QFuture<void> future = asyncAction_();
    // The watcher belongs to the button: once the button is gone nothing
    // touches it any more, and the caller still gets the outcome.
    auto* watcher = new QFutureWatcher<void>(this);
    QPointer<DesktopRefreshButton> self(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [self, watcher] {
        watcher->deleteLater();
        if (self) self->setBusy(false);
    });
    watcher->setFuture(future);
    return future;
}

void DesktopRefreshButton::setBusy(bool busy)
{
    busy_ = busy;
    if (busy) spin_->start();
    else spin_->stop();
    setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

void DesktopRefreshButton::paintEvent(QPaintEvent*)
{
    const auto& c = QuorvixColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor fill = DesktopUI::alpha(c.border, 35);
    if (!busy_ && isDown()) fill = DesktopUI::blend(DesktopUI::alpha(c.textPrimary, 10), fill);
    else if (!busy_ && hovered()) fill = DesktopUI::blend(DesktopUI::alpha(c.textPrimary, 4), fill);
    p.setBrush(transition_->colorsFor({fill}).first());
    p.drawRoundedRect(QRectF(rect()), 10, 10);
    const QPointF centre = QRectF(rect()).center();
    if (busy_) {
        QPen pen(c.textSecondary, 1.8);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const QRectF ring(centre - QPointF(6.1, 6.1), QSizeF(12.2, 12.2));  // 14 x 14 with the stroke
        p.drawArc(ring, -angle_ * 16, 270 * 16);
    } else {
        DesktopGlyph::refresh().paint(p, QRectF(centre - QPointF(8.5, 8.5), QSizeF(17, 17)), c.textSecondary);
    }
}
