#pragma once

#include "ui/base/audio/platform_audio_player.h"

#include <QObject>

#include <memory>

class QAudioOutput;
class QMediaPlayer;

// PlatformAudioPlayer on Qt Multimedia: a QMediaPlayer playing to the
// default audio output.
class QtAudioPlayer : public QObject, public PlatformAudioPlayer {
    Q_OBJECT
public:
    explicit QtAudioPlayer(QObject* parent = nullptr);
    ~QtAudioPlayer() override;

    void setSource(const QString& localFile) override;
    void setEvents(Events events) override;
    void resume() override;
    void pause() override;
    void seek(qint64 ms) override;
    void release() override;

private:
    // No output to play on: the noOutput event (failed when none is set).
    void reportNoOutput();

    Events events_;
    std::unique_ptr<QAudioOutput> output_;
    std::unique_ptr<QMediaPlayer> player_;
};
