#pragma once

#include "platform/core/audio_device.h"

#include <QList>
#include <QString>

#include <optional>

// Which option of a device list shows as chosen. The saved choice counts
// only while a device of the list has its id: otherwise the system default
// is what calls use (and what shows marked), while the saved choice stays
// stored for when the device comes back.
namespace AudioDeviceChoice {

// The id of the marked device, or none for "System default".
std::optional<QString> effective(const std::optional<QString>& saved, const QList<AudioDevice>& devices);
// A device is saved but not in the list (unplugged).
bool savedUnavailable(const std::optional<QString>& saved, const QList<AudioDevice>& devices);

}  // namespace AudioDeviceChoice
