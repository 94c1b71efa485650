#include "ui/home/home_page.h"

#include "res/strings/custom_localizations_delegate.h"
#include "ui/base/desktop/desktop_toolbar.h"
#include "ui/base/desktop/desktop_ui.h"

#include <QPainter>
#include <QVBoxLayout>

HomePage::HomePage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HomePage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        new DesktopToolbar(CustomLocalizationsDelegate::stringsBase->appName(), {}, WebMenuIcon::calls, nullptr, this));
    column->addWidget(DesktopUI::framed(new QWidget()), 1);
}

void HomePage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), DesktopUI::sectionBackground(this));
}
