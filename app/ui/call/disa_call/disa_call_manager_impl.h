/*
 * Implements the cellular call request by chaining two calls on a shared call repository and
 * handing the outcome to the caller's callback.
 */
#pragma once

#include "ui/call/disa_call/disa_call_manager.h"

#include <memory>

class CallRepository;

// DisaCallManager on the call repository's cellular-call request.
class DisaCallManagerImpl : public DisaCallManager {
public:
    explicit DisaCallManagerImpl(std::shared_ptr<CallRepository> callRepository);
    void makePhoneCall(const QString& number, Answer answer) override;

private:
    std::shared_ptr<CallRepository> callRepository_;
};
