#pragma once

#include "platform/core/audio_device.h"

#include <QList>
#include <QString>

#include <functional>

// The media engine's audio devices as DesktopAudioDevices uses them: the
// enumeration (each kind with its synthesised "default" entry), the change
// event, and the devices the next call opens.
class AudioDeviceEngine {
public:
    virtual ~AudioDeviceEngine() = default;
    // Every input and output; may throw when the devices cannot be listed.
    virtual QList<AudioDevice> enumerate() = 0;
    // Replaces the handler of device changes (a device came, went or changed).
    virtual void setDeviceChangeHandler(std::function<void()> handler) = 0;
    // The devices the next call, answer and audio test open ("default": the
    // system's default device).
    virtual void selectInput(const QString& id) = 0;
    virtual void selectOutput(const QString& id) = 0;
    virtual QString selectedInput() const = 0;
    virtual QString selectedOutput() const = 0;
};
