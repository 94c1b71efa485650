#pragma once

#include "platform/core/tray_service.h"

#include <QStringList>

class FakeTrayService : public TrayService {
public:
    bool available = true;
    QString icon;
    QString toolTip;
    std::vector<MenuItem> items;
    int popUps = 0;
    int destroys = 0;
    std::function<void(Event)> onEvent;
    std::function<void(const QString&)> onMenuItem;

    bool isAvailable() const override { return available; }
    void setIcon(const QString& path) override { icon = path; }
    void setToolTip(const QString& text) override { toolTip = text; }
    void setMenu(const std::vector<MenuItem>& menuItems) override { items = menuItems; }
    std::vector<MenuItem> menu() const override { return items; }
    void popUpMenu() override { ++popUps; }
    void setListeners(std::function<void(Event)> e, std::function<void(const QString&)> m) override
    {
        onEvent = std::move(e);
        onMenuItem = std::move(m);
    }
    void destroy() override { ++destroys; }

    void click(Event e) { if (onEvent) onEvent(e); }
    void choose(const QString& key) { if (onMenuItem) onMenuItem(key); }
};
