#include "ui/home/softphone_placeholder_panel.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "sip/desktop/desktop_softphone.h"
#include "ui/base/desktop/desktop_toolbar.h"
#include "ui/base/desktop/desktop_toolbar_button.h"
#include "ui/base/desktop/desktop_ui.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

SoftphonePlaceholderPanel::SoftphonePlaceholderPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SoftphonePanel"));
    setFixedWidth(kWidth);
    auto* close = new DesktopToolbarButton(DesktopGlyph::close(), CustomLocalizationsDelegate::stringsBase->close(),
                                           [] { DesktopSoftphone::instance().close(); });
    close->setObjectName(QStringLiteral("SoftphoneCloseButton"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    toolbar_ = new DesktopToolbar(CustomLocalizationsDelegate::stringsBase->softphoneTitle(), {close},
                                  WebMenuIcon::phone, nullptr, this);
    column->addWidget(toolbar_);
    column->addWidget(DesktopUI::framed(new QWidget()), 1);
}

void SoftphonePlaceholderPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        toolbar_->setTitle(CustomLocalizationsDelegate::stringsBase->softphoneTitle());
    QWidget::changeEvent(event);
}

void SoftphonePlaceholderPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    p.fillRect(rect(), c.pageBackground);
    p.fillRect(QRect(0, 0, 1, height()), c.border);
}
