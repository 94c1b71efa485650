#pragma once

#include "sip/desktop/audio_device_engine.h"

#include <memory>

// AudioDeviceEngine that makes the media module's engine at the first
// enumeration or change handler. A selection made before then is kept here
// and handed over; after it, the engine alone holds it. Without the module
// enumerate() throws (the devices cannot be listed).
class LazyAudioDeviceEngine : public AudioDeviceEngine {
public:
    LazyAudioDeviceEngine();
    ~LazyAudioDeviceEngine() override;

    QList<AudioDevice> enumerate() override;
    void setDeviceChangeHandler(std::function<void()> handler) override;
    void selectInput(const QString& id) override;
    void selectOutput(const QString& id) override;
    QString selectedInput() const override;
    QString selectedOutput() const override;

private:
    AudioDeviceEngine* engine();

    std::shared_ptr<AudioDeviceEngine> engine_;
    // Until the engine exists.
    QString input_;
    QString output_;
};
