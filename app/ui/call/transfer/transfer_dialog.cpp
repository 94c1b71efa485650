#include "ui/call/transfer/transfer_dialog.h"

#include "ui/call/transfer/transfer_picker.h"
#include "ui/common/navigation/desktop_dialog_view.h"
#include "ui/common/navigation/navigation_utils.h"

#include <QPointer>

TransferPicker* showTransferDialog(QWidget* context, std::function<void(const QString& target)> onTarget,
                                   TransferPickerModel* model)
{
    auto holder = std::make_shared<QPointer<TransferPicker>>();
    auto* picker = new TransferPicker(
        TransferPickerStyle::desktop,
        [holder](const QString& target) {
            if (*holder) NavigationUtils::pop(*holder, target);
        },
        [holder] {
            if (*holder) NavigationUtils::pop(*holder);
        },
        nullptr, model);
    *holder = picker;
    const bool shown = showDesktopDialog(context, picker, QSize(440, 560), [onTarget](const QVariant& result) {
        const QString target = result.toString();
        if (!target.isEmpty() && onTarget) onTarget(target);
    });
    return shown ? picker : nullptr;
}
