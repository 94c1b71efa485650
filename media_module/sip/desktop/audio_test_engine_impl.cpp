#include "sip/desktop/audio_test_engine_impl.h"

#include "platform/core/media_config.h"
#include "platform/media/audio_test_pipeline.h"

#include <QObject>

AudioTestEngineImpl::AudioTestEngineImpl() = default;

AudioTestEngineImpl::~AudioTestEngineImpl() = default;

bool AudioTestEngineImpl::start(Mode mode, const QString& inputId, const QString& outputId, QString* error)
{
    if (!pipeline_) {
        pipeline_ = std::make_unique<AudioTestPipeline>();
        QObject::connect(pipeline_.get(), &AudioTestPipeline::levelChanged, pipeline_.get(), [this](double level) {
            if (listener_) listener_(level);
        });
    }
    AudioTestPipeline::Options options;
    options.inputDeviceId = inputId;
    options.outputDeviceId = outputId;
    options.testMode = MediaConfig::fromEnvironment().testMode;
    return pipeline_->start(mode == Mode::listen ? AudioTestPipeline::Mode::Listen : AudioTestPipeline::Mode::Microphone,
                            options, error);
}

void AudioTestEngineImpl::stop()
{
    if (pipeline_) pipeline_->stop();
}

void AudioTestEngineImpl::setLevelListener(std::function<void(double)> listener)
{
    listener_ = std::move(listener);
}
