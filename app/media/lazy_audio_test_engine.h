#pragma once

#include "sip/desktop/audio_test_engine.h"

#include <memory>

// AudioTestEngine that makes the media module's engine at the first start().
// Without the module start() fails with the reason.
class LazyAudioTestEngine : public AudioTestEngine {
public:
    LazyAudioTestEngine();
    ~LazyAudioTestEngine() override;

    bool start(Mode mode, const QString& inputId, const QString& outputId, QString* error) override;
    void stop() override;
    void setLevelListener(std::function<void(double)> listener) override;

private:
    std::shared_ptr<AudioTestEngine> engine_;
    std::function<void(double)> listener_;
};
