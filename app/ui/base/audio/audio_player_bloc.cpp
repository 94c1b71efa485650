#include "ui/base/audio/audio_player_bloc.h"

#include "domain/repository/call_repository.h"
#include "res/strings/custom_localizations_delegate.h"

#include <QUuid>

#include <algorithm>
#include <cmath>

AudioPlayerBloC::AudioPlayerBloC(std::shared_ptr<CallRepository> callRepository,
                                 std::unique_ptr<PlatformAudioPlayer> player)
    : callRepository_(std::move(callRepository)), player_(std::move(player))
{
}

AudioPlayerBloC::~AudioPlayerBloC()
{
    if (!disposed_) dispose();
}

AudioMetaData AudioPlayerBloC::current() const
{
    return meta_.hasValue() ? meta_.value() : AudioMetaData{};
}

void AudioPlayerBloC::publish(const AudioMetaData& meta)
{
    sinkAdd(meta_, meta);
}

void AudioPlayerBloC::internalError()
{
    onError(CustomLocalizationsDelegate::stringsBase->internalServerError());
}

void AudioPlayerBloC::downloadAndPrepareAudioPlayer(const QString& kind, const QString& id, double seconds)
{
    setIsLoading(true);
    const DocumentModel document{id + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::WithoutBraces),
                                 QStringLiteral(".mp3")};
    workingDurationMs_ = static_cast<qint64>(std::trunc(seconds)) * 1000;
    std::weak_ptr<char> alive = alive_;
    const auto fetched = [this, alive, seconds](const Result<QString>& result) {
        if (!alive.lock() || disposed_) return;
        try {
            if (result.isSuccess()) prepare(result.value(), seconds);
            else onError(result.getError());
        } catch (...) {
            internalError();
        }
        setIsLoading(false);
    };
    if (kind == QLatin1String(kCall)) {
        callRepository_->getAudioCall(id, document, fetched);
    } else if (kind == QLatin1String(kVoice)) {
        callRepository_->getVoiceMailAudio(id, document, fetched);
    } else {
        setIsLoading(false);
    }
}

void AudioPlayerBloC::prepare(const QString& path, double seconds)
{
    path_ = path;
    player_->setSource(path);
    // The events of an earlier source never reach this state.
    PlatformAudioPlayer::Events events;
    events.completed = [this] {
        AudioMetaData meta = current();
        meta.status = QString::fromLatin1(AudioMetaData::kReady);
        meta.progress = 0;
        meta.positionMs = 0;
        publish(meta);
    };
    events.durationChanged = [this](qint64 ms) {
        if (ms > 0) workingDurationMs_ = ms;
    };
    events.positionChanged = [this](qint64 ms) {
        AudioMetaData meta = current();
        meta.positionMs = ms;
        meta.progress = workingDurationMs_ > 0 ? std::round(static_cast<double>(ms) / workingDurationMs_ * 100.0) : 0;
        publish(meta);
    };
    events.failed = [this](const QString&) { stopAfterFailure(CustomLocalizationsDelegate::stringsBase->audioCannotPlay()); };
    events.noOutput = [this] { stopAfterFailure(CustomLocalizationsDelegate::stringsBase->audioNoOutput()); };
    player_->setEvents(std::move(events));
    AudioMetaData ready;
    ready.total = seconds;
    ready.status = QString::fromLatin1(AudioMetaData::kReady);
    publish(ready);
}

void AudioPlayerBloC::stopAfterFailure(const QString& why)
{
    ++failures_;
    // Nothing plays: stopped at the start, play offered again, and why.
    AudioMetaData meta = current();
    meta.status = QString::fromLatin1(AudioMetaData::kReady);
    meta.progress = 0;
    meta.positionMs = 0;
    publish(meta);
    onError(why);
}

void AudioPlayerBloC::playLocal()
{
    if (disposed_ || path_.isEmpty()) {
        internalError();
        return;
    }
    // The player may refuse at once (no output): then it stays stopped.
    const int failuresBefore = failures_;
    player_->resume();
    if (failures_ != failuresBefore) return;
    clearError();
    AudioMetaData meta = current();
    meta.status = QString::fromLatin1(AudioMetaData::kPlay);
    publish(meta);
}

void AudioPlayerBloC::pauseLocal()
{
    if (disposed_ || path_.isEmpty()) {
        internalError();
        return;
    }
    player_->pause();
    AudioMetaData meta = current();
    meta.status = QString::fromLatin1(AudioMetaData::kPause);
    publish(meta);
}

void AudioPlayerBloC::seekLocal(double percent)
{
    if (disposed_ || path_.isEmpty() || workingDurationMs_ <= 0) {
        internalError();
        return;
    }
    player_->seek(std::llround(static_cast<double>(workingDurationMs_) * percent / 100.0));
    AudioMetaData meta = current();
    meta.progress = percent;
    publish(meta);
}

void AudioPlayerBloC::skip(int seconds)
{
    const AudioMetaData meta = current();
    if (meta.total <= 0) return;
    const double position = static_cast<double>(meta.positionMs / 1000);
    const double target = std::clamp(position + seconds, 0.0, meta.total);
    seekLocal(target / meta.total * 100.0);
}

void AudioPlayerBloC::dispose()
{
    if (disposed_) return;
    disposed_ = true;
    disposeLoadingBloC();
    disposeErrorHandlerBloC();
    if (player_) {
        player_->setEvents({});
        player_->release();
    }
    meta_.close();
}
