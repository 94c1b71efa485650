/*
 * Sends a number to the service and turns the answer into a stored number, a call to
 * numberAccepted() or an error message. The loading flag is raised before the request and blocks a
 * second one until the answer or an exception lowers it. Exceptions from the request and from
 * handling its answer both end in unexpected().
 */
#include "ui/verification_number/verification_send_bloc.h"

#include "domain/models/sim_phone_number.h"
#include "domain/repository/call_repository.h"
#include "res/strings/custom_localizations_delegate.h"
#include "utils/logger.h"

#include <QVariantMap>

#include <stdexcept>

VerificationSendBloC::VerificationSendBloC(std::shared_ptr<CallRepository> callRepository,
                                           std::shared_ptr<Logger> logger)
    : callRepository_(std::move(callRepository)), logger_(std::move(logger))
{
}

void VerificationSendBloC::unexpected(const QString& where)
{
    QString what = QStringLiteral("unknown error");
    try {
        // Rethrows the current exception to find its type, so this method may be called only from
        // inside a catch block; with no exception in flight, a bare throw ends the program.
        throw;
    } catch (const std::exception& e) {
        what = QString::fromUtf8(e.what());
    } catch (...) {
    }
    logger_->error(QStringLiteral("[Verification] %1: %2").arg(where, what));
    onError(CustomLocalizationsDelegate::stringsBase->internalServerError());
}

void VerificationSendBloC::sendPhoneNumberToVerify(const QString& number)
{
    if (isLoading()) return;
    // Set before the call, so that even an answer delivered at once finds the flag raised and can
    // lower it.
    setIsLoading(true);
    // The callback holds only a weak reference, which does not prolong the controller's life; it
    // has to be checked before any member is touched.
    std::weak_ptr<int> alive = lifetime_;
    auto answered = [this, alive, number](Result<QVariantMap> result) {
        if (alive.expired()) return;
        try {
            if (result.isSuccess()) {
                const QVariantMap& answer = result.value();
                const QVariant accepted = answer.value(QStringLiteral("result"));
                const QVariant verified = answer.value(QStringLiteral("verification"));
                // Without the call role or offline nothing was sent and the
                // answer is empty: that is no acceptance.
                if (accepted.typeId() != QMetaType::Bool || verified.typeId() != QMetaType::Bool)
                    throw std::runtime_error("the verification answer carries no result");
                if (accepted.toBool()) {
                    // Stored before numberAccepted(), since that can close the number page, and
                    // the flow then reads the stored number to decide whether a code is needed.
                    callRepository_->saveSimPhoneNumber(SimPhoneNumber{number, verified.toBool()});
                    numberAccepted();
                }
            } else {
                onError(result.getError());
            }
        } catch (...) {
            unexpected(QStringLiteral("sending the number"));
        }
        setIsLoading(false);
    };
    try {
        callRepository_->sendNumberVerification(number, answered);
    } catch (...) {
        unexpected(QStringLiteral("sending the number"));
        setIsLoading(false);
    }
}

void VerificationSendBloC::dispose()
{
    disposeLoadingBloC();
    disposeErrorHandlerBloC();
}
