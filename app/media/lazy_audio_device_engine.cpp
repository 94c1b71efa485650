/*
 * Puts off making the media module's audio device engine until devices are listed or a change
 * handler is set. Selecting a device or reading the selection does not trigger the load: those
 * calls use input_ and output_ until engine_ exists, and the engine afterwards. engine() makes
 * that switch and hands the saved ids over.
 */
#include "media/lazy_audio_device_engine.h"

#include "media/media_module.h"

#include <stdexcept>
#include <utility>

LazyAudioDeviceEngine::LazyAudioDeviceEngine() = default;

LazyAudioDeviceEngine::~LazyAudioDeviceEngine() = default;

AudioDeviceEngine* LazyAudioDeviceEngine::engine()
{
    if (!engine_) {
        engine_ = MediaModule::make<&MediaModuleFactories::audioDeviceEngine>();
        // The saved ids stay untouched on failure, and the next call asks the module again, which
        // itself tries to load only once.
        if (!engine_) return nullptr;
        // The selection made before the load is the engine's from now on.
        engine_->selectInput(std::exchange(input_, QString()));
        engine_->selectOutput(std::exchange(output_, QString()));
    }
    return engine_.get();
}

QList<AudioDevice> LazyAudioDeviceEngine::enumerate()
{
    if (AudioDeviceEngine* e = engine()) return e->enumerate();
    throw std::runtime_error(MediaModule::unavailable(QStringLiteral("audio devices")).toStdString());
}

void LazyAudioDeviceEngine::setDeviceChangeHandler(std::function<void()> handler)
{
    // Without the module there are no device changes to tell.
    if (AudioDeviceEngine* e = engine()) e->setDeviceChangeHandler(std::move(handler));
}

void LazyAudioDeviceEngine::selectInput(const QString& id)
{
    if (engine_) engine_->selectInput(id);
    else input_ = id;
}

void LazyAudioDeviceEngine::selectOutput(const QString& id)
{
    if (engine_) engine_->selectOutput(id);
    else output_ = id;
}

QString LazyAudioDeviceEngine::selectedInput() const
{
    return engine_ ? engine_->selectedInput() : input_;
}

QString LazyAudioDeviceEngine::selectedOutput() const
{
    return engine_ ? engine_->selectedOutput() : output_;
}
