#include "sip/desktop/qt_sound_player.h"

#include "sip/desktop/desktop_audio_devices.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace {

// The output chosen for calls, found among Qt's outputs by its id (the
// sound server's device name) or, failing that, by its label.
QAudioDevice chosenOutput()
{
    const auto [id, label] = DesktopAudioDevices::instance().playbackOutput();
    const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
    if (!id.isEmpty()) {
        for (const QAudioDevice& d : outputs) {
            if (QString::fromUtf8(d.id()) == id) return d;
        }
    }
    if (!label.isEmpty()) {
        for (const QAudioDevice& d : outputs) {
            if (d.description() == label) return d;
        }
    }
    return QMediaDevices::defaultAudioOutput();
}

} // namespace

QtSoundPlayer::QtSoundPlayer(QObject* parent) : QObject(parent) {}

QtSoundPlayer::~QtSoundPlayer()
{
    if (effect_) effect_->stop();
}

void QtSoundPlayer::play(const QString& asset, bool loop, Completed completed)
{
    if (pending_) {
        // A request overtaken by this one has completed as far as its caller knows.
        auto earlier = std::exchange(pending_, {});
        earlier(false, QStringLiteral("replaced by a later request"));
    }
    // A sound effect keeps the output it was loaded for: when the user chose
    // another one since, the sound is loaded again for the new output.
    const QAudioDevice output = chosenOutput();
    if (effect_ && effect_->audioDevice() != output) {
        effect_->stop();
        delete effect_;
        effect_ = nullptr;
    }
    if (!effect_) {
        effect_ = new QSoundEffect(this);
        connect(effect_, &QSoundEffect::statusChanged, this, &QtSoundPlayer::settle);
        effect_->setAudioDevice(output);
    }
    effect_->stop();
    effect_->setLoopCount(loop ? int(QSoundEffect::Infinite) : 1);
    pending_ = std::move(completed);
    const QUrl source(QStringLiteral("qrc:/assets/") + asset);
    if (effect_->source() != source) effect_->setSource(source);
    settle();
}

void QtSoundPlayer::settle()
{
    if (!pending_ || !effect_) return;
    switch (effect_->status()) {
    case QSoundEffect::Ready: {
        effect_->play();
        auto done = std::exchange(pending_, {});
        done(true, QString());
        break;
    }
    case QSoundEffect::Error: {
        auto done = std::exchange(pending_, {});
        done(false, QStringLiteral("the sound cannot be played (no output device or unreadable asset)"));
        break;
    }
    case QSoundEffect::Null:
    case QSoundEffect::Loading:
        break;
    }
}

void QtSoundPlayer::stop()
{
    if (effect_) effect_->stop();
}
