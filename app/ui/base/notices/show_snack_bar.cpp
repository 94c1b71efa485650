#include "ui/base/notices/show_snack_bar.h"

QPointer<SnackBarView> showSnackBar(const QString& message, QWidget* context)
{
    QWidget* host = context ? context->window() : nullptr;
    if (!host || message.isEmpty()) return nullptr;
    auto* view = new SnackBarView(message, host, SnackBarView::noticeAreaOf(context));
    view->show();
    return view;
}
