#include "ui/forgot_password/forgot_password_bloc.h"

#include "domain/repository/user_repository.h"
#include "res/strings/custom_localizations_delegate.h"

ForgotPasswordBloC::ForgotPasswordBloC(std::shared_ptr<UserRepository> userRepository)
    : userRepository_(std::move(userRepository))
{
}

void ForgotPasswordBloC::resetPasswordRequest(const QString& email)
{
    if (isLoading()) return;
    setIsLoading(true);
    std::weak_ptr<ForgotPasswordBloC> weak = weak_from_this();
    auto internalError = [](ForgotPasswordBloC& self) {
        self.onError(CustomLocalizationsDelegate::stringsBase->internalServerError());
        self.setIsLoading(false);
    };
    try {
        userRepository_->resetPasswordRequest(email, [weak, internalError](Result<bool> result) {
            auto self = weak.lock();
            if (!self) return;
            try {
                if (result.isSuccess()) sinkAdd(self->requestSent_, true);
                else self->onError(result.getError());
                self->setIsLoading(false);
            } catch (...) {
                internalError(*self);
            }
        });
    } catch (...) {
        internalError(*this);
    }
}

void ForgotPasswordBloC::dispose()
{
    requestSent_.close();
    disposeLoadingBloC();
    disposeErrorHandlerBloC();
}
