#include "ui/base/audio/qt_audio_player.h"

#include <QAudioOutput>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

QtAudioPlayer::QtAudioPlayer(QObject* parent)
    : QObject(parent), output_(std::make_unique<QAudioOutput>()), player_(std::make_unique<QMediaPlayer>())
{
    player_->setAudioOutput(output_.get());
    connect(player_.get(), &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
        if (events_.durationChanged) events_.durationChanged(ms);
    });
    connect(player_.get(), &QMediaPlayer::positionChanged, this, [this](qint64 ms) {
        if (events_.positionChanged) events_.positionChanged(ms);
    });
    connect(player_.get(), &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia) {
            // Stopped at the end with the file kept: the next play starts over.
            player_->stop();
            if (events_.completed) events_.completed();
        } else if (status == QMediaPlayer::InvalidMedia) {
            if (events_.failed) events_.failed(player_->errorString());
        }
    });
    connect(player_.get(), &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString& text) {
        if (error != QMediaPlayer::NoError && events_.failed) events_.failed(text);
    });
}

QtAudioPlayer::~QtAudioPlayer()
{
    release();
}

void QtAudioPlayer::setSource(const QString& localFile)
{
    if (player_) player_->setSource(QUrl::fromLocalFile(localFile));
}

void QtAudioPlayer::setEvents(Events events)
{
    events_ = std::move(events);
}

void QtAudioPlayer::resume()
{
    if (!player_) return;
    // Without an output the backend neither plays nor reports anything.
    if (QMediaDevices::audioOutputs().isEmpty()) {
        reportNoOutput();
        return;
    }
    player_->play();
}

void QtAudioPlayer::reportNoOutput()
{
    if (events_.noOutput) events_.noOutput();
    else if (events_.failed) events_.failed(QStringLiteral("no audio output device"));
}

void QtAudioPlayer::pause()
{
    if (player_) player_->pause();
}

void QtAudioPlayer::seek(qint64 ms)
{
    if (player_) player_->setPosition(ms);
}

void QtAudioPlayer::release()
{
    events_ = {};
    if (!player_) return;
    player_->disconnect(this);
    player_->stop();
    player_.reset();
    output_.reset();
}
