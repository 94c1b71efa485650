/*
 * Looks the saved id up in the current list; both answers rest on the same search, so a saved id
 * is either the effective choice or unavailable, and without one it is neither.
 */
#include "ui/settings/audio_devices/audio_device_choice.h"

namespace AudioDeviceChoice {

namespace {

bool listed(const QString& id, const QList<AudioDevice>& devices)
{
    for (const AudioDevice& d : devices) {
        if (d.id == id) return true;
    }
    return false;
}

}  // namespace

std::optional<QString> effective(const std::optional<QString>& saved, const QList<AudioDevice>& devices)
{
    if (saved && listed(*saved, devices)) return saved;
    return std::nullopt;
}

bool savedUnavailable(const std::optional<QString>& saved, const QList<AudioDevice>& devices)
{
    return saved && !listed(*saved, devices);
}

}  // namespace AudioDeviceChoice
