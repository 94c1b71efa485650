#pragma once

#include <QObject>
#include <QPalette>

#include <optional>

class QDBusVariant;

// The desktop's light or dark preference, for the "system" theme mode. Asks
// the desktop portal (org.freedesktop.appearance color-scheme, on X11 and
// Wayland alike) and follows its changes; without a portal, the GTK_THEME
// variable and then the palette the platform gave before ours replaced it.
class SystemAppearance : public QObject {
    Q_OBJECT
public:
    static SystemAppearance& instance();

    bool prefersDark();
    // The platform's own palette, kept before the application palette replaces it.
    void rememberPlatformPalette(const QPalette& palette);

signals:
    void changed();

private slots:
    void onPortalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    SystemAppearance();
    // 0: no preference, 1: dark, 2: light; nullopt: no portal.
    std::optional<uint> portalScheme() const;

    std::optional<QPalette> platformPalette_;
    std::optional<uint> cachedScheme_;
    bool portalAsked_ = false;
};
