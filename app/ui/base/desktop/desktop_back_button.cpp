#include "ui/base/desktop/desktop_back_button.h"

#include "res/strings/custom_localizations_delegate.h"
#include "ui/base/desktop/desktop_glyph.h"
#include "ui/base/desktop/desktop_ui.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/common/navigation/desktop_sheet_view.h"
#include "ui/common/navigation/navigation_utils.h"

#include <QEvent>
#include <QPainter>

DesktopBackButton::DesktopBackButton(Kind kind, QWidget* parent)
    : DesktopButtonBase([this] { NavigationUtils::maybePop(this); }, parent), kind_(kind)
{
    setFont(DesktopUI::font(13, 500));
    syncSize();
}

bool DesktopBackButton::inSheet() const
{
    for (const QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<const DesktopSheetView*>(w)) return true;
    }
    return false;
}

QString DesktopBackButton::text() const
{
    return inSheet() ? CustomLocalizationsDelegate::stringsBase->cancel() : QString();
}

QSize DesktopBackButton::sizeHint() const
{
    return inSheet() ? QSize(kSheetSlotWidth, kIconSize) : QSize(kIconSize, kIconSize);
}

void DesktopBackButton::syncSize()
{
    lastInSheet_ = inSheet();
    setFixedSize(sizeHint());
}

bool DesktopBackButton::event(QEvent* event)
{
    // Moving into or out of a sheet changes the look.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        if (inSheet() != lastInSheet_) syncSize();
    }
    return DesktopButtonBase::event(event);
}

void DesktopBackButton::changeEvent(QEvent* event)
{
    DesktopButtonBase::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) update();
}

void DesktopBackButton::paintEvent(QPaintEvent*)
{
    const auto& c = QuorvixColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (hovered()) {
        p.setPen(Qt::NoPen);
        p.setBrush(DesktopUI::alpha(c.primary, isDown() ? 14 : 8));
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 4, -2, -4), 8, 8);
    }
    if (inSheet()) {
        p.setFont(font());
        p.setPen(c.primary);
        p.drawText(rect(), Qt::AlignCenter,
                   QFontMetrics(font()).elidedText(text(), Qt::ElideRight, width() - 8));
        return;
    }
    const DesktopGlyph glyph = kind_ == Kind::Close ? DesktopGlyph::close() : DesktopGlyph::back();
    glyph.paint(p, QRectF(QRectF(rect()).center() - QPointF(11, 11), QSizeF(22, 22)), c.textPrimary);
}
