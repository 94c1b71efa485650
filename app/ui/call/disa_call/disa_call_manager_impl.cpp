/*
 * Requests a cellular call in two asynchronous steps: first the call itself with the cleaned
 * number, then, once that is accepted, the stored caller number. An error of the first step is
 * logged and answered through failed(), as are exceptions caught around either step. The second
 * step's own error only leaves the answer without a value.
 */
#include "ui/call/disa_call/disa_call_manager_impl.h"

#include "domain/repository/call_repository.h"
#include "utils/app_utils.h"

#include <QDebug>

namespace {

using Outcome = Result<std::optional<bool>>;

Outcome failed(const AppError& error)
{
    qDebug().noquote() << QStringLiteral("ERROR -> ") + error.describe();
    return Outcome::error(error);
}

}  // namespace

DisaCallManagerImpl::DisaCallManagerImpl(std::shared_ptr<CallRepository> callRepository)
    : callRepository_(std::move(callRepository))
{
}

void DisaCallManagerImpl::makePhoneCall(const QString& number, Answer answer)
{
    try {
        const QString cleaned = AppUtils::cleanPhoneNumber(number);
        // Held weakly, so a pending request does not keep the repository alive through its
        // callback.
        std::weak_ptr<CallRepository> repository = callRepository_;
        callRepository_->disaCall(cleaned, [repository, answer](Result<bool> requested) {
            if (requested.isError()) {
                if (answer) answer(failed(requested.getError()));
                return;
            }
            const auto calls = repository.lock();
            if (!calls) {
                // The request was already accepted, so a repository that has gone since still
                // means success.
                if (answer) answer(Outcome::success(std::nullopt));
                return;
            }
            try {
                // The access number the service calls from, as stored.
                calls->getQuorvixCallerNumber([answer](Result<std::optional<QString>> accessNumber) {
                    // A failed read, a missing value and an empty string all count as not known.
                    const bool known = accessNumber.isSuccess() && accessNumber.value() && !accessNumber.value()->isEmpty();
                    if (answer) answer(Outcome::success(known ? std::optional<bool>(true) : std::nullopt));
                });
            } catch (...) {
                if (answer) answer(failed(AppError::current()));
            }
        });
    } catch (...) {
        if (answer) answer(failed(AppError::current()));
    }
}
