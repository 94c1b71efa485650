#pragma once

#include "platform/core/audio_device.h"

#include <QList>
#include <QMutex>
#include <QObject>

#include <functional>

typedef struct _GstElement GstElement;
typedef struct _GstDeviceMonitor GstDeviceMonitor;

// Audio inputs and outputs of the system, on GstDeviceMonitor. Each list
// starts with the synthesised "default" entry. Ids are stable for as long as
// the sound server keeps the device name. `devicesChanged` fires on the Qt
// event loop whenever a device comes, goes or changes.
class AudioDeviceMonitor : public QObject {
    Q_OBJECT
public:
    static AudioDeviceMonitor& instance();

    // Enumerates afresh.
    QList<AudioDevice> devices(AudioDevice::Kind kind);

    // A capture or playback element for the device with that id; the system
    // default when the id is empty, "default" or no longer present (logged as
    // "[AudioDevices] ... gone, using the default"). Never null while
    // GStreamer has any audio source or sink.
    GstElement* createElement(AudioDevice::Kind kind, const QString& id);

    // createElement, opened: the element (a reference the caller owns) in
    // the READY state, its device open; null when the device refuses to
    // open (no sound server, unplugged, busy).
    GstElement* openElement(AudioDevice::Kind kind, const QString& id);

    // Tests stand in for the system's devices: `factory` makes every device
    // element from now on (an empty one restores the system's).
    using ElementFactory = std::function<GstElement*(AudioDevice::Kind kind, const QString& id)>;
    void setElementFactoryForTesting(ElementFactory factory);

signals:
    void devicesChanged();

private:
    AudioDeviceMonitor();
    ~AudioDeviceMonitor() override;
    void ensureStarted();

    QMutex mutex_;
    GstDeviceMonitor* monitor_ = nullptr;
    ElementFactory testFactory_;
};
