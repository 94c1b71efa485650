#include "ui/fax/resend_fax_bloc.h"

#include "domain/exceptions/app_error.h"
#include "domain/models/document_model.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/strings/strings_base.h"

ResendFaxBloC::ResendFaxBloC(std::shared_ptr<FaxRepository> repository, std::shared_ptr<Logger> logger)
    : repository_(std::move(repository)), logger_(std::move(logger))
{
}

void ResendFaxBloC::resendFax(const QString& faxFileUuid, const QString& destination)
{
    setIsLoading(true);
    std::weak_ptr<char> alive = alive_;
    try {
        repository_->resendFax(faxFileUuid, destination, [this, alive, destination](Result<bool> answer) {
            if (!alive.lock()) return;
            if (answer.isError()) onError(answer.getError());
            else if (!answer.value())
                sinkAdd(errorMessageStream(),
                        std::optional<QString>(CustomLocalizationsDelegate::stringsBase->faxNotAccepted()));
            else sinkAdd(sent_, destination);
            setIsLoading(false);
        });
    } catch (...) {
        internalError(AppError::current().describe());
        setIsLoading(false);
    }
}

void ResendFaxBloC::getFaxDocument(const QString& faxFileUuid, const QString& fileName)
{
    std::weak_ptr<char> alive = alive_;
    try {
        repository_->getFaxDocument(faxFileUuid, DocumentModel{fileName, QStringLiteral(".pdf")},
                                    [this, alive](Result<QString> answer) {
                                        if (!alive.lock()) return;
                                        if (answer.isSuccess()) {
                                            sinkAdd(documentPath_, answer.value());
                                            return;
                                        }
                                        if (const auto text = FaxRepository::documentErrorText(answer.getError()))
                                            sinkAdd(errorMessageStream(), std::optional<QString>(*text));
                                        else
                                            onError(answer.getError());
                                    });
    } catch (...) {
        internalError(AppError::current().describe());
    }
}

void ResendFaxBloC::internalError(const QString& what)
{
    logger_->log(what);
    sinkAdd(errorMessageStream(),
            std::optional<QString>(CustomLocalizationsDelegate::stringsBase->internalServerError()));
}

void ResendFaxBloC::dispose()
{
    alive_.reset();
    disposeErrorHandlerBloC();
    disposeLoadingBloC();
    sent_.close();
    documentPath_.close();
}
