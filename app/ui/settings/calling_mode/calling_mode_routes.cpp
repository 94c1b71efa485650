#include "ui/settings/calling_mode/calling_mode_routes.h"

#include "ui/common/navigation/navigation_utils.h"
#include "ui/settings/calling_mode/calling_mode_page.h"

namespace {

BusinessNumberPicker& installedPicker()
{
    static BusinessNumberPicker picker;
    return picker;
}

}  // namespace

void openCallingModePage(QWidget* from, std::function<void()> closed)
{
    NavigationUtils::push(from, new CallingModePage(), [closed = std::move(closed)](const QVariant&) {
        if (closed) closed();
    });
}

void setBusinessNumberPicker(BusinessNumberPicker picker)
{
    installedPicker() = std::move(picker);
}

const BusinessNumberPicker& businessNumberPicker()
{
    return installedPicker();
}
