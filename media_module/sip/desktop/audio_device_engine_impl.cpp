#include "sip/desktop/audio_device_engine_impl.h"

#include "platform/media/audio_device_monitor.h"

#include <QObject>

AudioDeviceEngineImpl::~AudioDeviceEngineImpl()
{
    QObject::disconnect(changes_);
}

QList<AudioDevice> AudioDeviceEngineImpl::enumerate()
{
    AudioDeviceMonitor& monitor = AudioDeviceMonitor::instance();
    return monitor.devices(AudioDevice::Kind::Input) + monitor.devices(AudioDevice::Kind::Output);
}

void AudioDeviceEngineImpl::setDeviceChangeHandler(std::function<void()> handler)
{
    QObject::disconnect(changes_);
    if (!handler) return;
    changes_ = QObject::connect(&AudioDeviceMonitor::instance(), &AudioDeviceMonitor::devicesChanged,
                                [handler = std::move(handler)] { handler(); });
}
