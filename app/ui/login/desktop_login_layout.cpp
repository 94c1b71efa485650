#include "ui/login/desktop_login_layout.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/login/brand_panel.h"
#include "ui/login/form_panel.h"

#include <cmath>

DesktopLoginLayout::DesktopLoginLayout(QWidget* formContent, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DesktopLoginLayout"));
    QuorvixColorsX::useLightTheme(this);
    brand_ = new BrandPanel(this);
    form_ = new FormPanel(formContent, this);
    place();
}

bool DesktopLoginLayout::wide() const
{
    return width() >= kWideFrom;
}

void DesktopLoginLayout::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void DesktopLoginLayout::place()
{
    if (wide()) {
        const int brandWidth = static_cast<int>(std::lround(width() * kBrandShare));
        brand_->setGeometry(0, 0, brandWidth, height());
        brand_->show();
        form_->setGeometry(brandWidth, 0, width() - brandWidth, height());
        form_->setCompact(false);
    } else {
        brand_->hide();
        form_->setGeometry(rect());
        form_->setCompact(true);
    }
}
