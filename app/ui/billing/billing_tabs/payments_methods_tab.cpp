/*
 * Shows the stored payment methods as a list, with a button for adding a card placed over the
 * lower edge. A row's menu button leads to openMenu, and the chosen entry goes to chooseMenuEntry,
 * which calls a recurring-billing action at once or goes through confirmDelete first. Callbacks
 * that run later carry a copy of the method or its id instead of a row number, so a list that
 * changes meanwhile cannot point them at another method. An action that was not set is skipped.
 */
#include "ui/billing/billing_tabs/payments_methods_tab.h"

#include "res/strings/custom_localizations_delegate.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/list_view/row_menu.h"
#include "ui/billing/billing_tabs/billing_rows.h"
#include "ui/billing/billing_tabs/method_row_delegate.h"
#include "ui/billing/billing_tabs/delete_method_confirmation.h"
#include "ui/billing/billing_view_parts.h"

#include <QEvent>
#include <QPointer>

namespace {

// Follows the pointer anew on each call, so it must be set before the tab is constructed.
const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

}  // namespace

PaymentsMethodsTab::PaymentsMethodsTab(const Streams& streams, Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("PaymentsMethodsTab"));
    auto* delegate = new MethodRowDelegate([this](int row) { return rowAt(row); }, this);
    buildList(this, streams, delegate,
              [](const PaymentMethodModel& method) { return QStringLiteral("**** ") + method.last_digits; });
    connect(list_, &RowListView::buttonClicked, this, [this](int row, int buttonId, const QRect& globalRect) {
        if (buttonId == static_cast<int>(BillingRowButton::menu)) openMenu(row, globalRect.bottomLeft());
    });

    add_ = new TXButton(
        [this] {
            if (actions_.addCard) actions_.addCard();
        },
        strings().addNewCreditCard(), this);
    add_->setObjectName(QStringLiteral("addNewCreditCard"));
    // The button is placed by hand and not by a layout, so it has to be on top of its siblings to
    // be seen and clicked.
    add_->raise();
}

// Returns null when the row has no method. The entry ids are MenuEntry values, which the callback
// casts back.
QMenu* PaymentsMethodsTab::openMenu(int row, const QPoint& globalPos)
{
    const PaymentMethodModel* method = rowAt(row);
    if (!method) return nullptr;
    const PaymentMethodModel copy = *method;
    QList<RowMenu::Entry> entries;
    if (copy.isRecurrent)
        entries << RowMenu::Entry{static_cast<int>(MenuEntry::recurrent), DesktopGlyph::close(),
                                  strings().stopRecurringBilling(), false};
    else
        entries << RowMenu::Entry{static_cast<int>(MenuEntry::recurrent), BillingViewParts::renewGlyph(),
                                  strings().useForRecurringBilling(), false};
    entries << RowMenu::Entry{static_cast<int>(MenuEntry::remove), BillingViewParts::deleteGlyph(), strings().delete_(),
                              true};
    // The choice comes after this method has returned, and the tab may be gone by then; the
    // QPointer is null in that case.
    QPointer<PaymentsMethodsTab> self(this);
    return RowMenu::open(this, globalPos, entries, [self, copy](int chosen) {
        if (self) self->chooseMenuEntry(copy, static_cast<MenuEntry>(chosen));
    });
}

void PaymentsMethodsTab::chooseMenuEntry(const PaymentMethodModel& method, MenuEntry entry)
{
    switch (entry) {
    case MenuEntry::recurrent:
        // The flag comes from the copy made when the menu opened, so the action matches the label
        // the user picked.
        if (method.isRecurrent) {
            if (actions_.stopRecurrent) actions_.stopRecurrent(method.id);
        } else if (actions_.doRecurrent) {
            actions_.doRecurrent(method.id);
        }
        break;
    case MenuEntry::remove: confirmDelete(method); break;
    }
}

void PaymentsMethodsTab::confirmDelete(const PaymentMethodModel& method)
{
    // Digits "1234" with the name "Ann Lee" give "**** 1234 · Ann Lee"; without a name the
    // separator is left out too.
    QString title = QStringLiteral("**** ") + method.last_digits;
    const QString name = BillingViewParts::fullName(method.first_name, method.last_name);
    if (!name.isEmpty()) title += QStringLiteral(" · ") + name;
    QPointer<PaymentsMethodsTab> self(this);
    const QString id = method.id;
    DeleteMethodConfirmation::show(this, title, [self, id] {
        if (self && self->actions_.remove) self->actions_.remove(id);
    });
}

void PaymentsMethodsTab::placeAddButton()
{
    // At least 220 wide, or the hint plus 32: a hint of 200 gives 232, which in a tab 600 wide
    // starts at x = 184. The gap below the button stays 20.
    const QSize size(std::max(220, add_->sizeHint().width() + 32), add_->sizeHint().height());
    add_->setGeometry((width() - size.width()) / 2, height() - 20 - size.height(), size.width(), size.height());
}

void PaymentsMethodsTab::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeAddButton();
}
