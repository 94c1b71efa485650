#include "ui/call_start/call_start_pages_impl.h"

#include "res/strings/custom_localizations_delegate.h"
#include "ui/base/notices/app_toast.h"
#include "ui/verification_number/verification_flow.h"

CallStartPagesImpl::CallStartPagesImpl(QWidget* screen) : screen_(screen) {}

void CallStartPagesImpl::verifyMobileNumber(const std::optional<QString>& phoneNumber, bool asGlobalPages,
                                            std::function<void(bool)> done)
{
    if (!asGlobalPages && !screen_) return;
    VerificationFlow::start(screen_, phoneNumber, std::move(done),
                            asGlobalPages ? VerificationFlow::Opening::globalPage : VerificationFlow::Opening::sheet);
}

void CallStartPagesImpl::showNoCallConfiguration()
{
    AppToast::Options options;
    options.toastLength = AppToast::Length::longLength;
    AppToast::showToast(CustomLocalizationsDelegate::stringsBase->noProcessCallNow(), options);
}
