#pragma once

#include "ui/verification_number/verification_send_bloc.h"
#include "utils/rx/behavior_subject.h"

// The code page's controller: checks the code received by SMS, and sends a
// new one (the resend, whose busy flag is the common loading flag).
class VerificationCodeBloC : public VerificationSendBloC {
public:
    using VerificationSendBloC::VerificationSendBloC;

    // Not run while a check or a resend runs.
    void verifyPhoneNumberWithCode(const QString& number, const QString& code);

    // True while a code check runs.
    BehaviorSubject<bool>& verifyingStream() { return verifying_; }
    bool isVerifying() const { return verifying_.hasValue() && verifying_.value(); }
    // True when the code was accepted, false when the check ended in an error.
    BehaviorSubject<bool>& resultStream() { return result_; }

    void dispose() override;

private:
    BehaviorSubject<bool> verifying_;
    BehaviorSubject<bool> result_;
};
