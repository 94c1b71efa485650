#pragma once

#include "ui/base/bloc/base_bloc.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/base/bloc/loading_bloc.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class CallRepository;
class Logger;

// Controller of the save view of a recording or voicemail: saves the audio
// through the call repository into the folder the user chose.
class AudioDownloadBloC : public BaseBloC, public LoadingBloC, public ErrorHandlerBloC {
public:
    static constexpr const char* kExtension = ".mp3";

    // Where a file chosen in the save dialog goes: its folder, its name
    // without a trailing ".mp3" (in any case) and that extension as typed
    // (".mp3" when none was typed).
    struct SaveTarget {
        QString folder;
        QString name;
        QString extension;
    };
    static SaveTarget saveTarget(const QString& chosenPath);

    AudioDownloadBloC(std::shared_ptr<CallRepository> callRepository, std::shared_ptr<Logger> logger);

    // Saves the audio of `kind` ("CALL" or "VOICE") and `id` as `name` +
    // `extension` in `folder`; `done` gets the path written, or none when
    // nothing was saved (also for any other kind).
    void downloadAudio(const QString& name, const QString& folder, const QString& id, const QString& kind,
                       std::function<void(std::optional<QString>)> done,
                       const QString& extension = QString::fromLatin1(kExtension));

    void dispose() override;

private:
    std::shared_ptr<CallRepository> callRepository_;
    std::shared_ptr<Logger> logger_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};
