#pragma once

#include "sip/desktop/sound_player.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QSoundEffect;

// SoundPlayer on Qt Multimedia's QSoundEffect (uncompressed WAV assets), on
// the audio output chosen for calls (DesktopAudioDevices), else the system's
// default output.
class QtSoundPlayer : public QObject, public SoundPlayer {
    Q_OBJECT
public:
    explicit QtSoundPlayer(QObject* parent = nullptr);
    ~QtSoundPlayer() override;

    void play(const QString& asset, bool loop, Completed completed) override;
    void stop() override;

private:
    void settle();

    QPointer<QSoundEffect> effect_;
    Completed pending_;
};
