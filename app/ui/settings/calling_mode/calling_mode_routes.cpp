/*
 * Pushes a new calling-mode page and drops its result on closing, calling `closed` only when one
 * was given.
 */
#include "ui/settings/calling_mode/calling_mode_routes.h"

#include "ui/common/navigation/navigation_utils.h"
#include "ui/settings/calling_mode/calling_mode_page.h"

void openCallingModePage(QWidget* from, std::function<void()> closed)
{
    NavigationUtils::push(from, new CallingModePage(), [closed = std::move(closed)](const QVariant&) {
        if (closed) closed();
    });
}
