#include "ui/base/audio/audio_download_bloc.h"

#include "domain/repository/call_repository.h"
#include "ui/base/audio/audio_player_bloc.h"
#include "utils/logger.h"

#include <QFileInfo>

AudioDownloadBloC::AudioDownloadBloC(std::shared_ptr<CallRepository> callRepository, std::shared_ptr<Logger> logger)
    : callRepository_(std::move(callRepository)), logger_(std::move(logger))
{
}

AudioDownloadBloC::SaveTarget AudioDownloadBloC::saveTarget(const QString& chosenPath)
{
    const QFileInfo file(chosenPath);
    SaveTarget target{file.absolutePath(), file.fileName(), QString::fromLatin1(kExtension)};
    const qsizetype cut = target.name.size() - static_cast<qsizetype>(qstrlen(kExtension));
    if (cut >= 0 && target.name.endsWith(QLatin1String(kExtension), Qt::CaseInsensitive)) {
        target.extension = target.name.mid(cut);
        target.name.truncate(cut);
    }
    return target;
}

void AudioDownloadBloC::downloadAudio(const QString& name, const QString& folder, const QString& id,
                                      const QString& kind, std::function<void(std::optional<QString>)> done,
                                      const QString& extension)
{
    setIsLoading(true);
    const DocumentModel document{name, extension};
    std::weak_ptr<char> alive = alive_;
    const auto saved = [this, alive, done](const Result<QString>& result) {
        if (!alive.lock()) return;
        setIsLoading(false);
        if (result.isSuccess()) {
            done(result.value());
            return;
        }
        if (logger_) logger_->log(QStringLiteral("[AudioDownload] ") + result.getError().describe());
        done(std::nullopt);
    };
    try {
        if (kind == QLatin1String(AudioPlayerBloC::kCall)) {
            callRepository_->getDownloadCall(id, document, folder, saved);
        } else if (kind == QLatin1String(AudioPlayerBloC::kVoice)) {
            callRepository_->getDownloadVoiceMailAudio(id, document, folder, saved);
        } else {
            setIsLoading(false);
            done(std::nullopt);
        }
    } catch (...) {
        if (logger_) logger_->log(QStringLiteral("[AudioDownload] ") + AppError::current().describe());
        setIsLoading(false);
        done(std::nullopt);
    }
}

void AudioDownloadBloC::dispose()
{
    disposeLoadingBloC();
    disposeErrorHandlerBloC();
}
