/*
 * Carries out a contact save for the forms' controllers, one at a time. save() raises the loading
 * flag and hands the contact to the repository with a callback, which puts the saved contact or an
 * error on the streams and then lowers the flag.
 */
#include "ui/contacts/quorvix_contact_save_bloc.h"

#include "domain/repository/quorvix_contact_repository.h"
#include "res/strings/custom_localizations_delegate.h"
#include "utils/logger.h"

QuorvixContactSaveBloC::QuorvixContactSaveBloC(std::shared_ptr<QuorvixContactRepository> repository,
                                               std::shared_ptr<Logger> logger)
    : repository_(std::move(repository)), logger_(std::move(logger))
{
}

void QuorvixContactSaveBloC::save(const QuorvixContact& contact, Kind kind)
{
    // A second Save while one runs sends nothing more.
    if (isLoading()) return;
    setIsLoading(true);
    std::weak_ptr<int> alive = lifetime_;
    // Called with the repository's answer. The weak pointer is tested before any member is
    // touched, because `this` may be gone by then.
    auto answered = [this, alive](Result<QuorvixContact> result) {
        if (alive.expired()) return;
        if (result.isSuccess()) sinkAdd(saved_, result.value());
        else onError(result.getError());
        setIsLoading(false);
    };
    try {
        if (kind == Kind::create) repository_->newContact(contact, answered);
        else repository_->updateContact(contact, answered);
    } catch (const std::exception& e) {
        // A call that threw is taken as having no answer to come, so the flag is lowered here;
        // left up, it would block later saves.
        logger_->log(QStringLiteral("saving a contact: ") + QString::fromUtf8(e.what()));
        onError(CustomLocalizationsDelegate::stringsBase->internalServerError());
        setIsLoading(false);
    }
}

void QuorvixContactSaveBloC::dispose()
{
    disposeLoadingBloC();
    disposeErrorHandlerBloC();
    saved_.close();
}
