#include "platform/core/system_tray_service.h"

#include <QAction>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

SystemTrayService::SystemTrayService()
    : icon_(new QSystemTrayIcon()), menu_(new QMenu())
{
    icon_->setContextMenu(menu_);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (!onEvent_) return;
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            onEvent_(Event::LeftButtonDown);
        else if (reason == QSystemTrayIcon::Context)
            onEvent_(Event::RightButtonDown);
    });
}

SystemTrayService::~SystemTrayService()
{
    delete icon_;
    delete menu_;
}

bool SystemTrayService::isAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemTrayService::setIcon(const QString& resourcePath)
{
    if (!icon_) return;
    icon_->setIcon(QIcon(resourcePath));
    icon_->show();
}

void SystemTrayService::setToolTip(const QString& text)
{
    if (icon_) icon_->setToolTip(text);
}

void SystemTrayService::setMenu(const std::vector<MenuItem>& items)
{
    if (!menu_) return;
    items_ = items;
    menu_->clear();
    for (const MenuItem& item : items) {
        if (item.key.isEmpty()) {
            menu_->addSeparator();
            continue;
        }
        QAction* action = menu_->addAction(item.label);
        action->setData(item.key);
        const QString key = item.key;
        connect(action, &QAction::triggered, this, [this, key] {
            if (onMenuItem_) onMenuItem_(key);
        });
    }
}

std::vector<TrayService::MenuItem> SystemTrayService::menu() const
{
    return items_;
}

void SystemTrayService::popUpMenu()
{
    // Qt opens the context menu itself on a right click; this is for
    // callers that want it shown at the pointer.
    if (menu_ && !menu_->isVisible()) menu_->popup(QCursor::pos());
}

void SystemTrayService::setListeners(std::function<void(Event)> onEvent,
                                     std::function<void(const QString&)> onMenuItem)
{
    onEvent_ = std::move(onEvent);
    onMenuItem_ = std::move(onMenuItem);
}

void SystemTrayService::destroy()
{
    // Usually called from the menu's own "quit" item, while the menu is still
    // handling the click: the icon goes away now, the objects are deleted
    // once the event loop is back.
    if (icon_) {
        icon_->hide();
        icon_->deleteLater();
        icon_ = nullptr;
    }
    if (menu_) {
        menu_->deleteLater();
        menu_ = nullptr;
    }
}
