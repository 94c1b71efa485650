#pragma once

#include "platform/core/audio_device.h"
#include "ui/base/desktop/desktop_card.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;
class SettingsTapRow;

// The choices of one side (microphone or output): "System default" (with
// the default device's name when known), each device, and, when the saved
// device is not connected, that device greyed out. The marked option
// follows AudioDeviceChoice::effective.
class AudioOptionCard : public DesktopCard {
    Q_OBJECT
public:
    using Select = std::function<void(const std::optional<QString>& id)>;

    explicit AudioOptionCard(Select select, QWidget* parent = nullptr);

    // Redraws the options.
    void showOptions(const QList<AudioDevice>& devices, const std::optional<QString>& saved,
              const std::optional<QString>& savedLabel, const std::optional<QString>& defaultName);

    // The options in order ("System default" first, no unavailable row).
    QList<SettingsTapRow*> options() const { return options_; }
    // The index of the marked option in options().
    int markedIndex() const { return marked_; }
    // The greyed row of a saved device that is not connected, or null.
    QWidget* unavailableRow() const { return unavailable_; }

private:
    Select select_;
    QVBoxLayout* column_ = nullptr;
    QList<SettingsTapRow*> options_;
    QWidget* unavailable_ = nullptr;
    int marked_ = 0;
};
