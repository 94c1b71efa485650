#include "sip/desktop/desktop_audio_test.h"

#include "media/lazy_audio_test_engine.h"
#include "sip/desktop/desktop_audio_devices.h"

#include <QDebug>

#include <exception>

namespace {

void log(const QString& line)
{
    qDebug().noquote() << QStringLiteral("[AudioTest] ") + line;
}

} // namespace

DesktopAudioTest& DesktopAudioTest::instance()
{
    static DesktopAudioTest test;
    return test;
}

DesktopAudioTest::DesktopAudioTest() : DesktopAudioTest(std::make_shared<LazyAudioTestEngine>(), nullptr) {}

DesktopAudioTest::DesktopAudioTest(std::shared_ptr<AudioTestEngine> engine, DesktopAudioDevices* devices)
    : engine_(std::move(engine)), devices_(devices)
{
    engine_->setLevelListener([this](double level) {
        if (mode_.value() != AudioTestMode::none) level_.add(level);
    });
}

DesktopAudioDevices& DesktopAudioTest::devices() const
{
    return devices_ ? *devices_ : DesktopAudioDevices::instance();
}

QString DesktopAudioTest::modeName(AudioTestMode mode)
{
    switch (mode) {
    case AudioTestMode::none:
        return QStringLiteral("AudioTestMode.none");
    case AudioTestMode::microphone:
        return QStringLiteral("AudioTestMode.microphone");
    case AudioTestMode::listen:
        return QStringLiteral("AudioTestMode.listen");
    }
    return QString();
}

void DesktopAudioTest::start(AudioTestMode mode, Done done)
{
    enqueue(
        [this, mode](Done finished) {
            stopNow();
            if (mode == AudioTestMode::none) {
                finished();
                return;
            }
            startNow(mode, std::move(finished));
        },
        std::move(done));
}

void DesktopAudioTest::stop(Done done)
{
    enqueue(
        [this](Done finished) {
            stopNow();
            finished();
        },
        std::move(done));
}

void DesktopAudioTest::enqueue(std::function<void(Done)> step, Done done)
{
    pending_.push_back([this, step = std::move(step), done = std::move(done)] {
        step([this, done] {
            if (done) done();
            running_ = false;
            next();
        });
    });
    if (!running_) next();
}

void DesktopAudioTest::next()
{
    if (running_ || pending_.empty()) return;
    running_ = true;
    auto step = std::move(pending_.front());
    pending_.pop_front();
    step();
}

void DesktopAudioTest::startNow(AudioTestMode mode, Done done)
{
    devices().applySaved([this, mode, done = std::move(done)] {
        QString error;
        bool started = false;
        try {
            started = engine_->start(mode == AudioTestMode::listen ? AudioTestEngine::Mode::listen
                                                                   : AudioTestEngine::Mode::microphone,
                                     devices().appliedInput(), devices().appliedOutput(), &error);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = QStringLiteral("unknown error");
        }
        if (started) {
            mode_.add(mode);
            log(QStringLiteral("started ") + modeName(mode));
        } else {
            log(QStringLiteral("start error: ") + error);
            stopNow();
        }
        done();
    });
}

void DesktopAudioTest::stopNow()
{
    const bool wasRunning = mode_.value() != AudioTestMode::none;
    mode_.add(AudioTestMode::none);
    level_.add(0.0);
    try {
        engine_->stop();
    } catch (...) {
    }
    if (wasRunning) log(QStringLiteral("stopped"));
}
