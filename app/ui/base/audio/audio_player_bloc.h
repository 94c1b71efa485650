#pragma once

#include "ui/base/audio/audio_meta_data.h"
#include "ui/base/audio/platform_audio_player.h"
#include "ui/base/bloc/base_bloc.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/base/bloc/loading_bloc.h"

#include <memory>

class CallRepository;

// Controller of the recording and voicemail player card: fetches the audio
// through the call repository (its audio cache, else a download), plays it
// on the platform player and publishes the card's state.
class AudioPlayerBloC : public BaseBloC, public LoadingBloC, public ErrorHandlerBloC {
public:
    static constexpr const char* kCall = "CALL";    // a call recording
    static constexpr const char* kVoice = "VOICE";  // a voicemail
    static constexpr int kSkipSeconds = 15;

    AudioPlayerBloC(std::shared_ptr<CallRepository> callRepository, std::unique_ptr<PlatformAudioPlayer> player);
    ~AudioPlayerBloC() override;

    // Fetches the audio of `kind` ("CALL" or "VOICE") and `id` and prepares
    // the player; `seconds` is the duration the list knows. Called once,
    // when the card starts. A failure reaches the error stream.
    void downloadAndPrepareAudioPlayer(const QString& kind, const QString& id, double seconds);
    void playLocal();
    void pauseLocal();
    // Moves playback to `percent` of the duration.
    void seekLocal(double percent);
    // Moves playback by `seconds` (back when negative) within the
    // recording; nothing while the total is 0.
    void skip(int seconds);

    BehaviorSubject<AudioMetaData>& audioMetaDataStream() { return meta_; }
    // The local file played; empty until the audio is fetched.
    const QString& localPath() const { return path_; }

    void dispose() override;

private:
    void prepare(const QString& path, double seconds);
    void publish(const AudioMetaData& meta);
    AudioMetaData current() const;
    void internalError();
    // Playback failed: the player is stopped at the start and `why` is on
    // the error stream.
    void stopAfterFailure(const QString& why);

    std::shared_ptr<CallRepository> callRepository_;
    std::unique_ptr<PlatformAudioPlayer> player_;
    QString path_;
    BehaviorSubject<AudioMetaData> meta_{AudioMetaData{}};
    qint64 workingDurationMs_ = 0;
    int failures_ = 0;
    bool disposed_ = false;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};
