#include "platform/core/settings_preferences.h"

SettingsPreferences::SettingsPreferences() : settings_(std::make_unique<QSettings>())
{
}

SettingsPreferences::SettingsPreferences(const QString& iniPath)
    : settings_(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
}

std::optional<QVariant> SettingsPreferences::value(const QString& key) const
{
    if (!settings_->contains(key)) return std::nullopt;
    return settings_->value(key);
}

void SettingsPreferences::setValue(const QString& key, const QVariant& value)
{
    settings_->setValue(key, value);
    settings_->sync();
}

void SettingsPreferences::remove(const QString& key)
{
    settings_->remove(key);
    settings_->sync();
}

bool SettingsPreferences::contains(const QString& key) const
{
    return settings_->contains(key);
}
