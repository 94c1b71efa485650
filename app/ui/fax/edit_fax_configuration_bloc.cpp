/*
 * Sends an edited fax line to the repository and turns the answer into stream events. The loading
 * flag goes up before the call and comes down after the outcome is out, whether that is a saved
 * line, an error or an exception.
 */
#include "ui/fax/edit_fax_configuration_bloc.h"

#include "domain/exceptions/app_error.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/strings/strings_base.h"

EditFaxConfigurationBloC::EditFaxConfigurationBloC(std::shared_ptr<Logger> logger,
                                                   std::shared_ptr<FaxRepository> repository)
    : logger_(std::move(logger)), repository_(std::move(repository))
{
}

void EditFaxConfigurationBloC::updateFaxConfiguration(const FaxConfiguration& configuration)
{
    setIsLoading(true);
    std::weak_ptr<char> alive = alive_;
    try {
        repository_->updateFaxConfiguration(configuration, [this, alive](Result<bool> answer) {
            if (!alive.lock()) return;
            // Three outcomes: an error goes to onError(), true goes to savedStream(), and a false
            // without an error is shown as an internal server error.
            if (answer.isError()) onError(answer.getError());
            else if (answer.value()) sinkAdd(saved_, true);
            else
                sinkAdd(errorMessageStream(),
                        std::optional<QString>(CustomLocalizationsDelegate::stringsBase->internalServerError()));
            setIsLoading(false);
        });
    } catch (...) {
        logger_->log(AppError::current().describe());
        sinkAdd(errorMessageStream(),
                std::optional<QString>(CustomLocalizationsDelegate::stringsBase->internalServerError()));
        setIsLoading(false);
    }
}

void EditFaxConfigurationBloC::dispose()
{
    // Reset first: alive_ is the lasting owner, so from here a late answer fails its lock() and
    // returns before it reaches a closed stream.
    alive_.reset();
    disposeErrorHandlerBloC();
    disposeLoadingBloC();
    saved_.close();
}
