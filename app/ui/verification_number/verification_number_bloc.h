#pragma once

#include "ui/verification_number/verification_send_bloc.h"
#include "utils/rx/behavior_subject.h"

// The number page's controller: sends the mobile number to be verified.
class VerificationNumberBloC : public VerificationSendBloC {
public:
    using VerificationSendBloC::VerificationSendBloC;

    // True once the service accepted the number; keeps its latest value.
    BehaviorSubject<bool>& resultStream() { return result_; }

    void dispose() override;

protected:
    void numberAccepted() override;

private:
    BehaviorSubject<bool> result_;
};
