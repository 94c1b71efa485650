#include "ui/home/home_placeholder_page.h"

#include "ui/base/desktop/desktop_toolbar.h"
#include "ui/base/desktop/desktop_ui.h"
#include "ui/home/home_tab.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

HomePlaceholderPage::HomePlaceholderPage(int slot, QWidget* parent) : QWidget(parent), slot_(slot)
{
    setObjectName(QStringLiteral("HomePlaceholderPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    toolbar_ = new DesktopToolbar(HomeTabs::label(slot), {}, HomeTabs::icon(slot), nullptr, this);
    column->addWidget(toolbar_);
    column->addWidget(DesktopUI::framed(new QWidget()), 1);
}

void HomePlaceholderPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) toolbar_->setTitle(HomeTabs::label(slot_));
    QWidget::changeEvent(event);
}

void HomePlaceholderPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), DesktopUI::sectionBackground(this));
}
