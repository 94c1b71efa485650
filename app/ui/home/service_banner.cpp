#include "ui/home/service_banner.h"

#include "res/strings/custom_localizations_delegate.h"
#include "ui/base/desktop/desktop_glyph.h"
#include "ui/base/text/tx_text.h"
#include "ui/home/home_bloc.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace {

constexpr int kGlyph = 18;
constexpr int kLeft = 16;

DesktopGlyph warningGlyph()
{
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M10.3 3.9L1.8 18a2 2 0 0 0 1.7 3h17a2 2 0 0 0 1.7-3L13.7 3.9a2 2 0 0 0-3.4 0z\"/>"
        "<path d=\"M12 9v4\"/><path d=\"M12 17h.01\"/>");
}

} // namespace

ServiceBanner::ServiceBanner(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ServiceBanner"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kLeft + kGlyph + 10, 8, 16, 8);
    TXText::Style style;
    style.size = 13;
    style.weight = 600;
    style.color = QColor(Qt::white);
    style.maxLines = 2;
    text_ = new TXText(QString(), style, this);
    row->addWidget(text_, 1);
    retext();
}

QString ServiceBanner::text() const
{
    return text_->text();
}

void ServiceBanner::retext()
{
    text_->setText(CustomLocalizationsDelegate::stringsBase->serviceUnreachableForCalls());
}

void ServiceBanner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(HomeBloC::kSlowNetworkToastColor));
    p.setRenderHint(QPainter::Antialiasing);
    warningGlyph().paint(p, QRectF(kLeft, (height() - kGlyph) / 2.0, kGlyph, kGlyph), Qt::white);
}

void ServiceBanner::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retext();
}
