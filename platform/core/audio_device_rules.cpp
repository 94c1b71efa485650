#include "platform/core/audio_device_rules.h"

#include <QRegularExpression>

std::optional<QString> AudioDeviceRules::defaultName(const QList<AudioDevice>& all)
{
    for (const AudioDevice& device : all) {
        if (device.id != kDefaultId) continue;
        static const QRegularExpression re(QStringLiteral("\\((.+)\\)\\s*$"));
        const auto match = re.match(device.label);
        if (!match.hasMatch()) return std::nullopt;
        return match.captured(1);
    }
    return std::nullopt;
}

std::optional<QString> AudioDeviceRules::matchSaved(const std::optional<QString>& id,
                                                    const std::optional<QString>& label,
                                                    const QList<AudioDevice>& offered)
{
    if (!id) return std::nullopt;
    for (const AudioDevice& device : offered) {
        if (device.id == *id) return id;
    }
    if (!label) return id;
    for (const AudioDevice& device : offered) {
        if (device.label == *label) return device.id;
    }
    return id;
}

std::optional<QString> AudioDeviceRules::resolve(const std::optional<QString>& id, const QList<AudioDevice>& all)
{
    bool hasDefault = false;
    for (const AudioDevice& device : all) {
        if (id && device.id == *id) return id;
        if (device.id == kDefaultId) hasDefault = true;
    }
    if (hasDefault) return kDefaultId;
    return std::nullopt;
}

QList<AudioDevice> AudioDeviceRules::offered(const QList<AudioDevice>& all)
{
    QList<AudioDevice> out;
    for (const AudioDevice& device : all) {
        if (device.id != kDefaultId) out.append(device);
    }
    return out;
}
