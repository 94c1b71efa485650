#pragma once

#include "ui/base/bloc/base_bloc.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/base/bloc/loading_bloc.h"

#include <QString>

#include <memory>

class CallRepository;
class Logger;

// What the number page and the code page share: asking the service to send
// a verification code to a mobile number. An accepted number is stored as the
// user's own mobile number, verified when the service says it already is.
class VerificationSendBloC : public BaseBloC, public LoadingBloC, public ErrorHandlerBloC {
public:
    VerificationSendBloC(std::shared_ptr<CallRepository> callRepository, std::shared_ptr<Logger> logger);

    // Not sent again while a request runs.
    void sendPhoneNumberToVerify(const QString& number);

    void dispose() override;

protected:
    // The service accepted `number` (a code is on its way, or it was verified
    // already).
    virtual void numberAccepted() {}
    // Logs the exception being handled and publishes the internal-error text.
    void unexpected(const QString& where);

    std::shared_ptr<CallRepository> callRepository_;
    std::shared_ptr<Logger> logger_;
    // Expires with the controller: answers that arrive later are dropped.
    const std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};
