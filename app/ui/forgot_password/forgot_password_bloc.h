#pragma once

#include "ui/base/bloc/base_bloc.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/base/bloc/loading_bloc.h"
#include "utils/rx/behavior_subject.h"

#include <memory>

class UserRepository;

// Asks the service to e-mail password-reset instructions.
class ForgotPasswordBloC : public BaseBloC,
                           public LoadingBloC,
                           public ErrorHandlerBloC,
                           public std::enable_shared_from_this<ForgotPasswordBloC> {
public:
    explicit ForgotPasswordBloC(std::shared_ptr<UserRepository> userRepository);

    // `email` is sent exactly as typed. Not sent again while a request runs.
    void resetPasswordRequest(const QString& email);

    // True once the service accepted a request; keeps its latest value.
    BehaviorSubject<bool>& requestSentStream() { return requestSent_; }

    void dispose() override;

private:
    std::shared_ptr<UserRepository> userRepository_;
    BehaviorSubject<bool> requestSent_;
};
