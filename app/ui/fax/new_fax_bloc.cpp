/*
 * Holds the state behind the fax form and publishes it through streams: the attached files,
 * whether more can be added, the sending numbers and the destination of an accepted fax. A picked
 * file is classified, converted if it is an image, measured and then attached, and a refusal is
 * reported on the error stream. Converted copies are tracked apart from the attachments so that
 * they can be deleted on removal, after a successful send or at destruction. Repository answers
 * may come late, so they check a lifetime token that dispose() releases.
 */
#include "ui/fax/new_fax_bloc.h"

#include "domain/exceptions/app_error.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/strings/strings_base.h"
#include "ui/fax/fax_attachment.h"
#include "ui/fax/fax_bloc.h"
#include "utils/image_util.h"
#include "utils/q_file_picker.h"

#include <QFile>
#include <QFileInfo>

namespace {

const StringsBase& S()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

}  // namespace

NewFaxBloC::NewFaxBloC(std::shared_ptr<FaxRepository> repository, std::shared_ptr<Logger> logger)
    : repository_(std::move(repository)), logger_(std::move(logger))
{
}

// Deletes the image copies still on disk when the form ends without a successful send.
NewFaxBloC::~NewFaxBloC()
{
    for (const QString& path : std::as_const(prepared_)) dropCopy(path);
}

void NewFaxBloC::loadFaxConfigurations()
{
    // The callback holds a weak token beside the raw this, and tests the token before it touches
    // any member. Once dispose() has reset alive_, a late answer is dropped.
    std::weak_ptr<char> alive = alive_;
    try {
        repository_->getFaxConfigurations(1, FaxBloC::kConfigurationLimit,
                                          [this, alive](Result<QList<FaxConfiguration>> answer) {
                                              if (!alive.lock()) return;
                                              if (answer.isError()) {
                                                  onError(answer.getError());
                                                  return;
                                              }
                                              QStringList numbers;
                                              for (const FaxConfiguration& line : answer.value())
                                                  numbers << line.faxCallerIdNumber;
                                              sinkAdd(lines_, numbers);
                                          });
    } catch (...) {
        internalError(AppError::current().describe());
    }
}

int NewFaxBloC::filesState() const
{
    // The subject starts without a value, which counts as open until a first state is published.
    return filesState_.hasValue() ? filesState_.value() : kFilesOpen;
}

void NewFaxBloC::pickFile(QWidget* parent)
{
    if (filesState() == kFilesLimit) return;
    const QString path = QFilePicker::choose(parent, FaxAttachment::nameFilter());
    if (path.isEmpty()) return;
    addFile(path);
}

void NewFaxBloC::addFile(const QString& path)
{
    if (filesState() == kFilesLimit || attached_.size() >= FaxAttachment::kMaxFiles) return;
    try {
        const FaxAttachment::Kind kind = FaxAttachment::kindOf(path);
        if (kind == FaxAttachment::Kind::refused) {
            sinkAdd(errorMessageStream(), std::optional<QString>(S().faxFileNotAccepted()));
            return;
        }
        // From here on, file is the path that gets attached: the picked document itself, or the
        // copy made from an image.
        QString file = path;
        if (kind == FaxAttachment::Kind::image) {
            file = FaxAttachment::prepareImage(path).path;
            prepared_.insert(file);
        }
        // Measured after the conversion, so for an image the limit applies to the copy and not to
        // the picture picked.
        if (QFileInfo(file).size() > FaxAttachment::kMaxBytes) {
            removePrepared(file);
            // Closes the add control even when few files are attached. Removing a file or calling
            // validateFiles() opens it again.
            sinkAdd(filesState_, kFilesLimit);
            sinkAdd(errorMessageStream(), std::optional<QString>(S().faxFileTooLarge()));
            return;
        }
        attached_.append(FileSelectedModel(file));
        // Keyed by the attached path, so a copy can still be shown under the name of the image it
        // came from.
        pickedNames_.insert(file, QFileInfo(path).fileName());
        sinkAdd(files_, attached_);
        sinkAdd(filesState_, attached_.size() >= FaxAttachment::kMaxFiles ? kFilesLimit : kFilesOpen);
    } catch (...) {
        internalError(AppError::current().describe());
    }
}

QString NewFaxBloC::pickedName(const QString& path) const
{
    return pickedNames_.value(path, QFileInfo(path).fileName());
}

void NewFaxBloC::removeAttachedFile(const QString& path)
{
    // The entries go first, because removePrepared() keeps a copy on disk while an attachment
    // still uses its path.
    attached_.removeIf([&path](const FileSelectedModel& file) { return file.path == path; });
    pickedNames_.remove(path);
    removePrepared(path);
    sinkAdd(files_, attached_);
    sinkAdd(filesState_, kFilesOpen);
}

void NewFaxBloC::validateFiles()
{
    // Works from the count alone, so a limit left by a file that was too large is lifted here.
    sinkAdd(filesState_, attached_.size() < FaxAttachment::kMaxFiles ? kFilesOpen : kFilesLimit);
}

bool NewFaxBloC::filesEmpty() const
{
    return attached_.isEmpty();
}

void NewFaxBloC::sendNewFax(NewFaxModel model)
{
    setIsLoading(true);
    // The attachments held here replace whatever files the caller put in the model.
    model.files.clear();
    for (const FileSelectedModel& file : std::as_const(attached_)) model.files << file.path;
    std::weak_ptr<char> alive = alive_;
    const QString destination = model.faxDestination;
    try {
        repository_->sendNewFax(model, [this, alive, destination](Result<bool> answer) {
            if (!alive.lock()) return;
            if (answer.isError()) {
                onError(answer.getError());
            } else if (!answer.value()) {
                // Answered, but not with "created": the fax is not known to
                // be on its way.
                sinkAdd(errorMessageStream(), std::optional<QString>(S().faxNotAccepted()));
            } else {
                // The service has the documents: the fax copies go.
                for (const QString& path : std::as_const(prepared_)) dropCopy(path);
                // Emptied so that the destructor does not try to delete the same copies again.
                prepared_.clear();
                sinkAdd(sent_, destination);
            }
            setIsLoading(false);
        });
    } catch (...) {
        internalError(AppError::current().describe());
        setIsLoading(false);
    }
}

void NewFaxBloC::removePrepared(const QString& path)
{
    // A path that is not in the set is a document attached from where the user picked it, and it
    // stays on disk.
    if (!prepared_.remove(path)) return;
    for (const FileSelectedModel& file : std::as_const(attached_))
        if (file.path == path) return;
    dropCopy(path);
}

void NewFaxBloC::dropCopy(const QString& path)
{
    // A prepared copy goes with its own folder.
    if (!ImageUtil::removePrepared(path)) QFile::remove(path);
}

// The detail goes to the log, while the user sees a general message.
void NewFaxBloC::internalError(const QString& what)
{
    logger_->log(what);
    sinkAdd(errorMessageStream(), std::optional<QString>(S().internalServerError()));
}

void NewFaxBloC::dispose()
{
    // Released before the streams close, so that an answer arriving later returns early instead of
    // publishing to a closed stream.
    alive_.reset();
    disposeErrorHandlerBloC();
    disposeLoadingBloC();
    files_.close();
    lines_.close();
    filesState_.close();
    sent_.close();
}
