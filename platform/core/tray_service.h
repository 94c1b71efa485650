#pragma once

#include <QString>

#include <functional>
#include <vector>

// The system-tray icon with its tooltip and context menu.
class TrayService {
public:
    struct MenuItem {
        QString key;    // empty key: a separator
        QString label;
    };
    enum class Event { LeftButtonDown, RightButtonDown };

    virtual ~TrayService() = default;

    virtual bool isAvailable() const = 0;
    virtual void setIcon(const QString& resourcePath) = 0;
    virtual void setToolTip(const QString& text) = 0;
    virtual void setMenu(const std::vector<MenuItem>& items) = 0;
    virtual std::vector<MenuItem> menu() const = 0;
    virtual void popUpMenu() = 0;
    virtual void setListeners(std::function<void(Event)> onEvent,
                              std::function<void(const QString& key)> onMenuItem) = 0;
    virtual void destroy() = 0;
};
