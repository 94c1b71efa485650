/*
 * Builds the dialog content that asks before a payment method is deleted and reports the answer.
 * `show` creates the widget and passes it to `showDesktopDialog`; the two buttons lead to
 * `pressDelete` and `pressCancel`, which pop the dialog with true or false. The caller's action is
 * kept in `onDelete_` and runs on the delete path alone, after the pop.
 */
#include "ui/billing/billing_tabs/delete_method_confirmation.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/desktop_dialog_view.h"
#include "ui/common/navigation/navigation_utils.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

}  // namespace

DeleteMethodConfirmation::DeleteMethodConfirmation(const QString& method, std::function<void()> onDelete,
                                                   QWidget* parent)
    : QWidget(parent), onDelete_(std::move(onDelete))
{
    setObjectName(QStringLiteral("DeleteMethodConfirmation"));
    // Matches the width of the size given in `show`; the side margins leave 312 for the texts and
    // buttons.
    setFixedWidth(360);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 20);
    column->setSpacing(12);
    TXText::Style title;
    title.size = 16;
    title.bold = true;
    column->addWidget(new TXText(method, title, this));
    TXText::Style body;
    body.size = 14;
    body.maxLines = 4;
    body.themeColor = &QuorvixColors::textSecondary;
    column->addWidget(new TXText(strings().deletePaymentMethodConfirm(), body, this));
    column->addSpacing(6);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    cancel_ = new TXButton([this] { pressCancel(); }, strings().cancel(), QuorvixColorsX::colors(this).primary,
                           std::nullopt, this);
    cancel_->setBackgroundSlot(&QuorvixColors::cardBackground);
    delete_ = new TXButton([this] { pressDelete(); }, strings().delete_(), this);
    delete_->setBackgroundSlot(&QuorvixColors::error);
    // Equal stretch shares the row: 312 less the spacing of 10 gives 151 to each button, if their
    // size limits allow it.
    buttons->addWidget(cancel_, 1);
    buttons->addWidget(delete_, 1);
    column->addLayout(buttons);
}

bool DeleteMethodConfirmation::show(QWidget* context, const QString& method, std::function<void()> onDelete)
{
    auto* content = new DeleteMethodConfirmation(method, std::move(onDelete));
    // The fixed width is already set, so this settles the height from the layout before the dialog
    // receives the widget.
    content->adjustSize();
    return showDesktopDialog(context, content, QSize(360, 260));
}

void DeleteMethodConfirmation::pressDelete()
{
    // A local copy keeps the action alive even if the pop destroys this widget and `onDelete_`
    // with it. Nothing after the pop may touch a member.
    const auto action = onDelete_;
    NavigationUtils::pop(this, true);
    // An empty action is allowed: the dialog then just closes.
    if (action) action();
}

void DeleteMethodConfirmation::pressCancel()
{
    NavigationUtils::pop(this, false);
}

void DeleteMethodConfirmation::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QuorvixColorsX::colors(this).popupBackground);
}
