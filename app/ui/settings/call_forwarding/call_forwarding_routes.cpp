/*
 * Two ways into the call-forwarding page: one takes the caller's destinations, the other fetches
 * them from the call repository and then uses the first. Both report through `done` whether
 * something was saved.
 */
#include "ui/settings/call_forwarding/call_forwarding_routes.h"

#include "di/injector.h"
#include "domain/repository/call_repository.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/settings/call_forwarding/call_forwarding_page.h"

#include <QPointer>

void openCallForwardingPage(QWidget* from, std::shared_ptr<QList<Destination>> destinations,
                            std::function<void(bool saved)> done)
{
    NavigationUtils::push(from, new CallForwardingPage(std::move(destinations)),
                          [done = std::move(done)](const QVariant& result) {
                              // A page closed without a result gives an invalid QVariant, which
                              // toBool() turns into false.
                              if (done) done(result.toBool());
                          });
}

void openCallForwardingPage(QWidget* from, std::function<void(bool saved)> done)
{
    const std::shared_ptr<CallRepository> calls = Injector::currentOptional<CallRepository>();
    // Without a registered repository `done` gets false at once, and no message is shown.
    if (!calls) {
        if (done) done(false);
        return;
    }
    QPointer<QWidget> caller(from);
    calls->getVoiceDestinations([caller, done = std::move(done)](Result<QList<Destination>> answer) {
        // `from` may be destroyed while the request runs; then nothing opens and `done` is not
        // called.
        if (!caller) return;
        if (answer.isError()) {
            showSnackBar(ErrorHandlerBloC::getResponseError(answer.getError()), caller);
            if (done) done(false);
            return;
        }
        // The page gets a fresh list made from the answer, so saved changes are written to it and
        // not to any list of the caller's.
        openCallForwardingPage(caller, std::make_shared<QList<Destination>>(answer.value()), done);
    });
}
