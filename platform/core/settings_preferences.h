#pragma once

#include "platform/core/preferences.h"

#include <QSettings>

#include <memory>

// Preferences kept with QSettings (an INI file in the user's config folder).
class SettingsPreferences : public Preferences {
public:
    SettingsPreferences();
    // For tests: a private INI file.
    explicit SettingsPreferences(const QString& iniPath);

    std::optional<QVariant> value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;
    bool contains(const QString& key) const override;

private:
    std::unique_ptr<QSettings> settings_;
};
