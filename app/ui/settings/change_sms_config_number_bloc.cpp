/*
 * Changes the favourite texting number in a chain of steps: look up the user's own extension, send
 * the choice to the service, then update the local favourite. Each step starts from the callback
 * of the one before, and a failure at any of them ends in failed() with the loading state cleared.
 * Success is announced on the saved stream.
 */
#include "ui/settings/change_sms_config_number_bloc.h"

#include "domain/exceptions/app_error.h"
#include "domain/repository/call_repository.h"
#include "domain/repository/message_repository.h"
#include "res/strings/custom_localizations_delegate.h"
#include "utils/logger.h"

#include <utility>

ChangeSMSConfigNumberBloC::ChangeSMSConfigNumberBloC(std::shared_ptr<CallRepository> callRepository,
                                                     std::shared_ptr<MessageRepository> messageRepository,
                                                     std::shared_ptr<Logger> logger)
    : callRepository_(std::move(callRepository)), messageRepository_(std::move(messageRepository)),
      logger_(std::move(logger))
{
}

void ChangeSMSConfigNumberBloC::showListOfDestinations(const BusinessNumberConfig& config)
{
    // Kept because changeNumber() has to send the whole list of offered destinations along with
    // the choice.
    offered_ = config.destinations;
    sinkAdd(rows_, DestinationUIModel::rowsOf(config));
}

// The details go to the log only; the user gets the general error text.
void ChangeSMSConfigNumberBloC::failed(const QString& report)
{
    if (logger_) logger_->error(QStringLiteral("ChangeSMSConfigNumberBloC: ") + report);
    sinkAdd(errorMessageStream(),
            std::optional<QString>(CustomLocalizationsDelegate::stringsBase->internalServerError()));
}

// Every path that ends while the bloc lives must call setIsLoading(false), since the page ignores
// picks during loading.
void ChangeSMSConfigNumberBloC::changeNumber(const Destination& destination)
{
    setIsLoading(true);
    // Expires when the bloc is destroyed. Both callbacks test it before they touch `this`, which
    // they hold as a plain pointer.
    std::weak_ptr<char> alive = alive_;
    const auto calls = callRepository_;
    const auto messages = messageRepository_;
    const QList<Destination> offered = offered_;
    try {
        calls->myExtension([this, alive, calls, messages, offered, destination](const std::optional<Extension>& own) {
            if (!alive.lock()) return;
            // The outer try no longer covers this code if the callback runs after changeNumber()
            // has returned, so it needs its own.
            try {
                messages->changeFavoriteNumber(
                    destination, offered, {own}, [this, alive, calls, destination](const Result<bool>& result) {
                        if (!alive.lock()) return;
                        if (result.isError()) {
                            // The service keeps the old favourite, and so do we.
                            failed(result.getError().describe());
                            setIsLoading(false);
                            return;
                        }
                        if (!result.value()) {
                            // Nothing was sent (no stored user): the old
                            // favourite stays.
                            failed(QStringLiteral("the favourite number was not sent"));
                            setIsLoading(false);
                            return;
                        }
                        try {
                            calls->updateFavoriteDestinationAfterUpdateOnServer(destination);
                            // Reached only when the local update did not throw; otherwise the
                            // error is shown and the page stays open.
                            sinkAdd(saved_, true);
                        } catch (...) {
                            failed(AppError::current().describe());
                        }
                        setIsLoading(false);
                    });
            } catch (...) {
                failed(AppError::current().describe());
                setIsLoading(false);
            }
        });
    } catch (...) {
        failed(AppError::current().describe());
        setIsLoading(false);
    }
}

void ChangeSMSConfigNumberBloC::dispose()
{
    disposeErrorHandlerBloC();
    rows_.close();
    saved_.close();
    disposeLoadingBloC();
}
