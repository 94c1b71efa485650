/*
 * Creates the media module's test engine in start() and forwards to it; if that fails, the next
 * start() asks again. The level listener is also kept here, so one set before the engine exists
 * still reaches it.
 */
#include "media/lazy_audio_test_engine.h"

#include "media/media_module.h"

LazyAudioTestEngine::LazyAudioTestEngine() = default;

LazyAudioTestEngine::~LazyAudioTestEngine() = default;

bool LazyAudioTestEngine::start(Mode mode, const QString& inputId, const QString& outputId, QString* error)
{
    if (!engine_) {
        engine_ = MediaModule::make<&MediaModuleFactories::audioTestEngine>();
        if (engine_) engine_->setLevelListener(listener_);
    }
    if (engine_) return engine_->start(mode, inputId, outputId, error);
    // `error` may be null, in which case the caller learns only that the start failed.
    if (error) *error = MediaModule::unavailable(QStringLiteral("audio test"));
    return false;
}

void LazyAudioTestEngine::stop()
{
    if (engine_) engine_->stop();
}

void LazyAudioTestEngine::setLevelListener(std::function<void(double)> listener)
{
    listener_ = std::move(listener);
    if (engine_) engine_->setLevelListener(listener_);
}
