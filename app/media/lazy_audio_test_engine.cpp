#include "media/lazy_audio_test_engine.h"

#include "media/media_module.h"
#include "media/media_module_factories.h"

LazyAudioTestEngine::LazyAudioTestEngine() = default;

LazyAudioTestEngine::~LazyAudioTestEngine() = default;

bool LazyAudioTestEngine::start(Mode mode, const QString& inputId, const QString& outputId, QString* error)
{
    if (!engine_) {
        const MediaModuleFactories* module = MediaModule::factories();
        if (module && module->audioTestEngine) {
            engine_ = module->audioTestEngine();
            engine_->setLevelListener(listener_);
        }
    }
    if (engine_) return engine_->start(mode, inputId, outputId, error);
    if (error) *error = QStringLiteral("audio test unavailable: ") + MediaModule::error();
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
