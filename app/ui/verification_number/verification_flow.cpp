/*
 * Runs the two pages as a chain of callbacks: start() opens the number page, and the callback that
 * receives its number either finishes or opens the code page through the same open(). Nothing is
 * kept between the steps except what the callbacks capture and the number held by the call
 * repository, which storedAsVerified() reads.
 */
#include "ui/verification_number/verification_flow.h"

#include "di/injector.h"
#include "domain/repository/call_repository.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/verification_number/verification_code_page.h"
#include "ui/verification_number/verification_number_page.h"

void VerificationFlow::start(QWidget* context, const std::optional<QString>& phoneNumber,
                             std::function<void(bool)> done, Opening opening)
{
    // Becomes null if the caller is destroyed while the number page is open, so the callback can
    // test it.
    QPointer<QWidget> caller(context);
    open(context, opening, new VerificationNumberPage(phoneNumber),
         [caller, opening, done](const QVariant& result) {
             const QString number = result.toString();
             if (number.isEmpty()) {
                 done(false);
                 return;
             }
             // Verified already: the number page stored it as such.
             if (storedAsVerified(number)) {
                 done(true);
                 return;
             }
             // Full pages go on without a caller, because open() uses its context for sheets only.
             if (opening == Opening::sheet && !caller) return;
             open(caller, opening, new VerificationCodePage(number),
                  [done](const QVariant& verified) { done(verified.toBool()); });
         });
}

void VerificationFlow::open(QWidget* context, Opening opening, QWidget* page,
                            std::function<void(const QVariant&)> onResult)
{
    if (opening == Opening::globalPage) pushGlobal(page, std::move(onResult));
    else NavigationUtils::push(context, page, std::move(onResult));
}

bool VerificationFlow::storedAsVerified(const QString& number)
{
    Injector* injector = Injector::instance();
    if (!injector) return false;
    const auto stored = injector->getDependency<CallRepository>()->getSimPhoneNumber();
    // The order matters: the stored value is tested for presence before it is dereferenced.
    // Numbers are compared as exact text, so 202-555-0123 and 2025550123 count as different.
    return stored.isSuccess() && stored.value() && stored.value()->phoneNumber == number &&
           stored.value()->verification;
}
