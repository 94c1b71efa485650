#include "ui/contacts/contact_form_page_wiring.h"

#include "res/strings/custom_localizations_delegate.h"
#include "ui/base/notices/app_toast.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/common/navigation/navigation_utils.h"

#include <QPointer>
#include <QVariant>

namespace ContactFormPageWiring {

Subscription showErrors(BehaviorSubject<std::optional<QString>>& errors, QWidget* page)
{
    QPointer<QWidget> guard(page);
    return errors.listen([guard](const std::optional<QString>& message) {
        if (guard && message && !message->isEmpty()) showSnackBar(*message, guard);
    });
}

Subscription closeOnSaved(BehaviorSubject<QuorvixContact>& saved, QWidget* page)
{
    QPointer<QWidget> guard(page);
    return saved.listen([guard](const QuorvixContact& contact) {
        if (!guard) return;
        AppToast::Options options;
        options.gravity = ToastView::Gravity::bottom;
        options.toastLength = AppToast::Length::shortLength;
        AppToast::showToast(CustomLocalizationsDelegate::stringsBase->contactSaved(), options);
        NavigationUtils::pop(guard, QVariant::fromValue(contact));
    });
}

}  // namespace ContactFormPageWiring
