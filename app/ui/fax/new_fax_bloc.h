#pragma once

#include "domain/models/new_fax_model.h"
#include "domain/repository/fax_repository.h"
#include "ui/base/bloc/base_bloc.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/base/bloc/loading_bloc.h"
#include "ui/ui_model/file_selected_model.h"
#include "utils/logger.h"
#include "utils/rx/behavior_subject.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

// The controller of the New fax form: the sending lines, the attached files
// (checked when picked, images replaced by their fax copies), the state of
// the add control and the send.
class NewFaxBloC : public BaseBloC, public LoadingBloC, public ErrorHandlerBloC {
public:
    // The values of filesValidatorStream(): files can be added, or not (six
    // attached, or the file just picked was too large).
    static constexpr int kFilesOpen = 1;
    static constexpr int kFilesLimit = 3;

    NewFaxBloC(std::shared_ptr<FaxRepository> repository, std::shared_ptr<Logger> logger);
    ~NewFaxBloC() override;

    BehaviorSubject<QList<FileSelectedModel>>& filesStream() { return files_; }
    BehaviorSubject<QStringList>& faxConfigurationStream() { return lines_; }
    BehaviorSubject<int>& filesValidatorStream() { return filesState_; }
    BehaviorSubject<QString>& sendFaxStream() { return sent_; }

    // The caller-ID numbers of the domain's fax lines.
    void loadFaxConfigurations();
    // The file dialog; a chosen file goes to addFile(). Nothing while six
    // files are attached or the last pick was too large.
    void pickFile(QWidget* parent);
    // Checks `path`, prepares an image, attaches it when it fits. A file
    // that is not one of the documents a fax carries (see FaxAttachment),
    // or too large, is refused with its message.
    void addFile(const QString& path);
    // Removes every attached file with that path.
    void removeAttachedFile(const QString& path);
    void validateFiles();
    bool filesEmpty() const;
    // Sends `model` with the attached files; the destination is published
    // on sendFaxStream() once the service accepted the fax.
    void sendNewFax(NewFaxModel model);

    // The fax copies of images made for this form and not yet removed.
    const QSet<QString>& preparedFiles() const { return prepared_; }
    // The name the user picked an attached file under (an image's fax copy
    // is shown under the picked image's name).
    QString pickedName(const QString& path) const;

    void dispose() override;

private:
    int filesState() const;
    void removePrepared(const QString& path);
    static void dropCopy(const QString& path);
    void internalError(const QString& what);

    std::shared_ptr<FaxRepository> repository_;
    std::shared_ptr<Logger> logger_;
    QList<FileSelectedModel> attached_;
    QSet<QString> prepared_;
    QHash<QString, QString> pickedNames_;
    BehaviorSubject<QList<FileSelectedModel>> files_{QList<FileSelectedModel>()};
    BehaviorSubject<QStringList> lines_;
    BehaviorSubject<int> filesState_;
    BehaviorSubject<QString> sent_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};
