/*
 * Pushes a new billing page and, whatever its result, runs the caller's callback if one was given.
 */
#include "ui/billing/billing_routes.h"

#include "ui/billing/billing_page.h"
#include "ui/common/navigation/navigation_utils.h"

void openBillingPage(QWidget* from, std::function<void()> closed)
{
    NavigationUtils::push(from, new BillingPage(), [closed](const QVariant&) {
        if (closed) closed();
    });
}
