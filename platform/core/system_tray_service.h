#pragma once

#include "platform/core/tray_service.h"

#include <QObject>
#include <QMenu>
#include <QPointer>

class QMenu;
class QSystemTrayIcon;

// TrayService over QSystemTrayIcon (StatusNotifierItem or XEmbed tray).
class SystemTrayService : public QObject, public TrayService {
    Q_OBJECT
public:
    SystemTrayService();
    ~SystemTrayService() override;

    bool isAvailable() const override;
    void setIcon(const QString& resourcePath) override;
    void setToolTip(const QString& text) override;
    void setMenu(const std::vector<MenuItem>& items) override;
    std::vector<MenuItem> menu() const override;
    void popUpMenu() override;
    void setListeners(std::function<void(Event)> onEvent,
                      std::function<void(const QString& key)> onMenuItem) override;
    void destroy() override;

    // The context menu as Qt shows it (null once destroyed).
    QMenu* contextMenu() const { return menu_; }

private:
    QPointer<QSystemTrayIcon> icon_;
    QPointer<QMenu> menu_;
    std::vector<MenuItem> items_;
    std::function<void(Event)> onEvent_;
    std::function<void(const QString&)> onMenuItem_;
};
