#pragma once

#include "sip/desktop/audio_device_engine.h"

#include <QMetaObject>

// AudioDeviceEngine on the media engine's device monitor (GStreamer). The
// media sessions read the selection when they are created; a selected
// device that is gone by then is replaced by the system default there.
class AudioDeviceEngineImpl : public AudioDeviceEngine {
public:
    AudioDeviceEngineImpl() = default;
    ~AudioDeviceEngineImpl() override;

    QList<AudioDevice> enumerate() override;
    void setDeviceChangeHandler(std::function<void()> handler) override;
    void selectInput(const QString& id) override { input_ = id; }
    void selectOutput(const QString& id) override { output_ = id; }
    QString selectedInput() const override { return input_; }
    QString selectedOutput() const override { return output_; }

private:
    QMetaObject::Connection changes_;
    QString input_;
    QString output_;
};
