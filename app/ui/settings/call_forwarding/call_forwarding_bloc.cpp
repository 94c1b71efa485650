/*
 * Keeps the page's own copy of the destinations as rows and sends each switch change to the
 * repository as a whole destination. A save marks the row first, then settle() confirms or reverts
 * it when the answer comes, and the rows are published again so that listeners redraw.
 * loadForwardingConfigs has to come first, since a save without rows only runs its callback. The
 * answers hold a weak reference to `alive_`, which tells them whether the controller may still be
 * touched.
 */
#include "ui/settings/call_forwarding/call_forwarding_bloc.h"

#include "domain/repository/call_repository.h"
#include "res/strings/custom_localizations_delegate.h"
#include "utils/logger.h"

namespace {

const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

QString status(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

// Two ways of being gone: the flag cannot be locked once the controller is destroyed, and it holds
// false once dispose() ran while the object still exists.
bool forwardingGone(const std::weak_ptr<bool>& alive)
{
    const std::shared_ptr<bool> flag = alive.lock();
    return !flag || !*flag;
}

}  // namespace

CallForwardingBloC::CallForwardingBloC(std::shared_ptr<CallRepository> callRepository,
                                       std::shared_ptr<Logger> logger)
    : callRepository_(std::move(callRepository)), logger_(std::move(logger))
{
}

CallForwardingBloC::~CallForwardingBloC()
{
    *alive_ = false;
}

void CallForwardingBloC::loadForwardingConfigs(Records destinations)
{
    if (!destinations) return;
    records_ = destinations;
    auto rows = std::make_shared<std::vector<ForwardingModel>>();
    // Each row copies its record, so edits on the page do not reach the opener's list until
    // settle() writes them.
    for (const Destination& d : *destinations) rows->emplace_back(d);
    sinkAdd(stream_, rows);
}

void CallForwardingBloC::saveCallForwarding(int row, bool on, std::function<void()> done)
{
    auto finish = [done] {
        if (done) done();
    };
    const Rows rows = stream_.hasValue() ? stream_.value() : nullptr;
    // A bad row still runs `done`, so a caller waiting for it is not left hanging.
    if (!rows || row < 0 || row >= static_cast<int>(rows->size())) return finish();
    setIsLoading(true);
    ForwardingModel& model = (*rows)[static_cast<size_t>(row)];
    model.destination.destinationForwardingStatus = status(on);
    // Copied after the new status is set, so the request carries it; being a copy, it also stays
    // valid if the rows are loaded anew before the answer.
    const Destination sent = model.destination;
    std::weak_ptr<bool> alive = alive_;
    try {
        callRepository_->saveCallForwarding(sent, [this, alive, sent, on, finish](Result<bool> answer) {
            // Has to come before any use of `this`; `finish` is a captured copy and can still run.
            if (forwardingGone(alive)) return finish();
            const bool succeeded = answer.isSuccess() && answer.value();
            settle(sent.destinationUuid, sent, on, succeeded);
            if (succeeded) {
                sinkAdd(saved_, true);
            } else if (answer.isError()) {
                onError(answer.getError());
            } else {
                sinkAdd(errorMessageStream(), std::optional<QString>(strings().callForwardingNotSaved()));
            }
            // settle() changed the rows in place behind the shared pointer, which notifies nobody;
            // publishing the same pointer again does.
            if (stream_.hasValue()) sinkAdd(stream_, stream_.value());
            setIsLoading(false);
            finish();
        });
    } catch (...) {
        // Handles a call that throws instead of answering: the row is put back and loading ends
        // just as after a refusal.
        logger_->error(QStringLiteral("[CallForwarding] save: ") + AppError::current().describe());
        settle(sent.destinationUuid, sent, on, false);
        sinkAdd(errorMessageStream(), std::optional<QString>(strings().internalServerError()));
        if (stream_.hasValue()) sinkAdd(stream_, stream_.value());
        setIsLoading(false);
        finish();
    }
}

// Matches by uuid rather than row index, because the rows may have been replaced while the request
// was under way.
void CallForwardingBloC::settle(const QString& uuid, const Destination& saved, bool on, bool succeeded)
{
    // Every row of that number shows the outcome; the number typed stays on
    // the row either way.
    const QString shown = status(succeeded ? on : !on);
    if (stream_.hasValue() && stream_.value()) {
        for (ForwardingModel& model : *stream_.value()) {
            if (model.destination.destinationUuid != uuid) continue;
            model.destination.destinationForwardingStatus = shown;
            model.destination.ringGroupForwardDestination = saved.ringGroupForwardDestination;
        }
    }
    // A refused change stops here, leaving the opener's records untouched.
    if (!succeeded || !records_) return;
    for (Destination& record : *records_) {
        if (record.destinationUuid != uuid) continue;
        record.destinationForwardingStatus = saved.destinationForwardingStatus;
        record.ringGroupForwardDestination = saved.ringGroupForwardDestination;
    }
}

// The flag goes down before the streams close, so a late answer returns without publishing on a
// closed stream.
void CallForwardingBloC::dispose()
{
    *alive_ = false;
    stream_.close();
    saved_.close();
    disposeErrorHandlerBloC();
    disposeLoadingBloC();
}
