#pragma once

#include "platform/core/audio_device.h"

#include <QList>
#include <QString>

#include <optional>

// The rules by which a saved device choice is found again in a fresh
// enumeration and applied.
class AudioDeviceRules {
public:
    static inline const QString kDefaultId = QStringLiteral("default");

    // Name of the system default: the text inside the last parentheses at the
    // end of the "default" entry's label (greedy, so nested parentheses stay
    // inside); none without a "default" entry or without such parentheses.
    static std::optional<QString> defaultName(const QList<AudioDevice>& all);

    // The saved id re-matched against the offered devices: kept when offered
    // or when no label was saved; else the first offered device whose label
    // equals the saved label (the device came back under a new id); else kept.
    static std::optional<QString> matchSaved(const std::optional<QString>& id, const std::optional<QString>& label,
                                             const QList<AudioDevice>& offered);

    // The id to apply: the chosen one when the enumeration still has it, else
    // "default" when listed, else none (nothing to apply).
    static std::optional<QString> resolve(const std::optional<QString>& id, const QList<AudioDevice>& all);

    // The offered devices: every device but the "default" entry.
    static QList<AudioDevice> offered(const QList<AudioDevice>& all);
};
