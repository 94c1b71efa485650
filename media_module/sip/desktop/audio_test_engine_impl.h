#pragma once

#include "sip/desktop/audio_test_engine.h"

#include <memory>

class AudioTestPipeline;

// AudioTestEngine on the media engine's test pipeline (GStreamer). In a
// media test run (QUORVIX_MEDIA_TEST_MODE=1) a tone replaces the microphone.
class AudioTestEngineImpl : public AudioTestEngine {
public:
    AudioTestEngineImpl();
    ~AudioTestEngineImpl() override;

    bool start(Mode mode, const QString& inputId, const QString& outputId, QString* error) override;
    void stop() override;
    void setLevelListener(std::function<void(double)> listener) override;

private:
    std::unique_ptr<AudioTestPipeline> pipeline_;
    std::function<void(double)> listener_;
};
