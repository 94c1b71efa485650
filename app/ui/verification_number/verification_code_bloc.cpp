/*
 * Runs one code check at a time and reports it on two streams, the busy flag and the outcome. An
 * accepted number is saved before the outcome is published.
 */
#include "ui/verification_number/verification_code_bloc.h"

#include "domain/models/sim_phone_number.h"
#include "domain/repository/call_repository.h"

void VerificationCodeBloC::verifyPhoneNumberWithCode(const QString& number, const QString& code)
{
    if (isVerifying() || isLoading()) return;
    sinkAdd(verifying_, true);
    std::weak_ptr<int> alive = lifetime_;
    auto answered = [this, alive, number](Result<bool> result) {
        // The callback holds a bare `this`, so the lifetime token has to be tested before any
        // member is touched.
        if (alive.expired()) return;
        try {
            if (result.isSuccess()) {
                // False: nothing was checked (no call role, or offline).
                if (result.value()) {
                    callRepository_->saveSimPhoneNumber(SimPhoneNumber{number, true});
                    sinkAdd(result_, true);
                }
            } else {
                sinkAdd(result_, false);
                onError(result.getError());
            }
        } catch (...) {
            unexpected(QStringLiteral("checking the code"));
        }
        sinkAdd(verifying_, false);
    };
    try {
        callRepository_->verifyPhoneNumber(number, code, answered);
    } catch (...) {
        unexpected(QStringLiteral("checking the code"));
        // If the call itself throws, `answered` may never run; a flag left true would block every
        // later check.
        sinkAdd(verifying_, false);
    }
}

void VerificationCodeBloC::dispose()
{
    verifying_.close();
    result_.close();
    VerificationSendBloC::dispose();
}
