#pragma once

#include "utils/open_result.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// Opens a local file with the desktop's default application. The files come
// from outside senders (message media, faxes, downloads), so only the types
// of the application's own MIME table are opened (documents, images, audio,
// video, contact cards); scripts, programs and desktop entries never are,
// whatever their name, and the file loses any executable bit first.
class QuorvixOpenFile {
public:
    using Launcher = std::function<bool(const QUrl& url)>;

    // The desktop's result, or nothing when opening raised an error (which
    // is reported through the registry's logger). Never throws.
    static std::optional<OpenResult> open(const QString& path);

    // Whether a file of this name may be opened (by its last extension).
    static bool isAllowedName(const QString& path);
    // The lower-case extensions that may be opened.
    static const QStringList& allowedExtensions();

    // DesktopLauncher::setOpener: the file goes to the desktop through it.
    static void setLauncher(Launcher launcher);
};
