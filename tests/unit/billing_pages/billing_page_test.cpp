#include "billing_pages_fakes.h"

#include "support/current_strings.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/base/list_view/row_list_view.h"
#include "ui/base/text/tx_text.h"
#include "ui/billing/billing_page.h"
#include "ui/billing/billing_tabs/billing_rows.h"
#include "ui/billing/billing_tabs/delete_method_confirmation.h"
#include "ui/billing/billing_tabs/invoice_tap.h"
#include "ui/billing/billing_tabs/payments_made_tab.h"
#include "ui/billing/billing_tabs/payments_methods_tab.h"
#include "ui/billing/new_payment/new_credit_card_page.h"
#include "ui/billing/new_payment/payment_page.h"
#include "ui/billing/new_payment/stored_method_row.h"
#include "ui/call_history/tab_controller.h"
#include "ui/common/navigation/app_navigator.h"
#include "utils/quorvix_open_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

class BillingPageTest : public BillingPagesTest {
protected:
    void SetUp() override
    {
        BillingPagesTest::SetUp();
        QuorvixOpenFile::setLauncher([this](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        });
        api->methods.fallback = QList<PaymentMethodModel>{method("pm-visa", "VISA", true), method("pm-mc", "MC")};
        navigator.resize(900, 800);
        navigator.show();
    }
    void TearDown() override
    {
        for (int n = navigator.depth(); n > 0; --n) {
            navigator.pop();
            spinFor(20);
        }
        QuorvixOpenFile::setLauncher(nullptr);
    }
    BillingPage* openPage()
    {
        auto* page = new BillingPage();
        navigator.push(page);
        BillingBloC& b = page->controller();
        EXPECT_TRUE(waitUntil([&] {
            return b.invoicesStream().hasValue() && b.paymentsMadeStream().hasValue()
                && b.paymentsMethodStream().hasValue();
        }));
        spinFor(50);
        return page;
    }
    template <class T>
    T* topAs()
    {
        return qobject_cast<T*>(navigator.top());
    }

    AppNavigator navigator;
    QStringList opened;
};

TEST_F(BillingPageTest, TheTabsShowTheirListsAndTheBarTheBalance)
{
    for (int n = 1; n <= 4; ++n) api->invoices << invoice(QStringLiteral("i%1").arg(n), 12.25, n == 2 ? InvoiceStatus::PAID : InvoiceStatus::OPEN);
    api->payments << payment(QStringLiteral("p1"));
    BillingPage* page = openPage();
    EXPECT_EQ(api->invoicePages, QList<int>{1});
    EXPECT_EQ(page->invoiceTab()->rows().rows().size(), 4);
    EXPECT_EQ(page->paymentsTab()->rows().rows().size(), 1);
    EXPECT_EQ(page->methodsTab()->rows().rows().size(), 2);
    EXPECT_EQ(page->balanceText(), QStringLiteral("$ 36.75"));
    // An open invoice has the pay pill beside its download button; a paid one only the button.
    auto* delegate = page->invoiceTab()->list()->rowDelegate();
    const QRect row(0, 0, 800, delegate->rowHeight());
    EXPECT_EQ(delegate->buttons(page->invoiceTab()->rows().index(0), row, nullptr).size(), 2);
    EXPECT_EQ(delegate->buttons(page->invoiceTab()->rows().index(1), row, nullptr).size(), 1);
    // Switching tabs asks for nothing.
    const int requests = api->requests();
    page->tabController()->animateTo(2);
    spinFor(30);
    EXPECT_EQ(api->requests(), requests);
}

TEST_F(BillingPageTest, AShortListAsksForTheNextPageUntilItScrollsOrEnds)
{
    for (int n = 1; n <= 25; ++n) api->invoices << invoice(QStringLiteral("i%1").arg(n));
    navigator.resize(900, 1600);
    BillingPage* page = openPage();
    // 1600 high, the list shows more than twenty rows (of 68): the next pages
    // come until the short one. (At 1500 the list is 1354 high and twenty
    // rows already scroll: no third page is due.)
    ASSERT_TRUE(waitUntil([&] { return page->invoiceTab()->rows().rows().size() == 25; }))
        << page->invoiceTab()->rows().rows().size() << " rows in a list " << page->invoiceTab()->list()->viewport()->height()
        << " high, navigator " << navigator.height() << ", screen " << navigator.screen()->geometry().height();
    spinFor(100);
    EXPECT_EQ(api->invoicePages, (QList<int>{1, 2, 3}));
}

TEST_F(BillingPageTest, PayingAnInvoiceReloadsBothListsOnce)
{
    api->invoices << invoice(QStringLiteral("i1"), 49.5);
    api->payments << payment(QStringLiteral("p1"));
    BillingPage* page = openPage();
    page->invoiceTab()->pressButton(0, static_cast<int>(BillingRowButton::pay));
    spinFor(50);
    auto* pay = topAs<PaymentPage>();
    ASSERT_TRUE(pay);
    // The stored methods the billing page loaded, the first chosen.
    auto rows = pay->methodSection()->findChildren<StoredMethodRow*>();
    ASSERT_EQ(rows.size(), 2);
    rows.first()->actionButton()->click();
    spinFor(20);
    EXPECT_EQ(pay->controller().model().status, PaymentSectionStatus::STORED);

    api->paid.hold = true;
    pay->pressConfirm();
    pay->pressConfirm();
    EXPECT_FALSE(pay->confirmButton()->isEnabled());
    api->paid.release();
    ASSERT_TRUE(waitUntil([&] { return navigator.topKind() == AppNavigator::RouteKind::BottomSheet; }));
    // The popup closed by a click outside: the page stays, Confirm stays off.
    navigator.pop();
    spinFor(50);
    ASSERT_EQ(navigator.top(), pay);
    EXPECT_FALSE(pay->confirmButton()->isEnabled());
    pay->pressConfirm();
    spinFor(30);
    EXPECT_EQ(api->paymentBodies.size(), 1);

    // Through the popup's button: back to the billing page, both lists reloaded.
    const QList<int> invoicePages = api->invoicePages, paymentPages = api->paymentPages;
    pay->showSuccess();
    spinFor(50);
    pay->backToInvoices();
    ASSERT_TRUE(waitUntil([&] { return navigator.top() == page; }));
    spinFor(50);
    EXPECT_EQ(api->invoicePages.size(), invoicePages.size() + 1);
    EXPECT_EQ(api->paymentPages.size(), paymentPages.size() + 1);
    EXPECT_EQ(api->methodCalls, 1);
}

TEST_F(BillingPageTest, ConfirmWithoutAMethodShowsTheMessageAndSendsNothing)
{
    api->invoices << invoice(QStringLiteral("i1"));
    BillingPage* page = openPage();
    page->payInvoice(invoice(QStringLiteral("i1")));
    spinFor(50);
    auto* pay = topAs<PaymentPage>();
    ASSERT_TRUE(pay);
    std::optional<QString> shown;
    Subscription sub = pay->controller().errorMessageStream().listen([&](const std::optional<QString>& m) { shown = m; });
    pay->pressConfirm();
    EXPECT_EQ(shown, s().paymentMethodRequired());
    EXPECT_TRUE(pay->confirmButton()->isEnabled());
    EXPECT_TRUE(api->paymentBodies.isEmpty());
}

TEST_F(BillingPageTest, EditingANewCardAndCancellingDropsIt)
{
    BillingPage* page = openPage();
    page->payInvoice(invoice(QStringLiteral("i1")));
    spinFor(50);
    auto* pay = topAs<PaymentPage>();
    ASSERT_TRUE(pay);
    pay->openNewCard();
    spinFor(50);
    auto* form = topAs<NewCreditCardPage>();
    ASSERT_TRUE(form);
    form->form()->firstName()->setText(QStringLiteral("Dana"));
    form->form()->lastName()->setText(QStringLiteral("Demo"));
    form->form()->cardNumber()->setText(QStringLiteral("4111111111111111"));
    form->form()->cvv()->setText(QStringLiteral("123"));
    form->form()->expiration()->setText(QStringLiteral("12/39"));
    form->form()->zipCode()->setText(QStringLiteral("33101"));
    form->pressNext();
    ASSERT_TRUE(waitUntil([&] { return navigator.top() == pay; }));
    EXPECT_EQ(pay->controller().model().status, PaymentSectionStatus::NEW_CARD);
    // The review: the last four digits and no code.
    QStringList texts;
    for (TXText* t : pay->methodSection()->findChildren<TXText*>()) texts << t->text();
    EXPECT_TRUE(texts.contains(s().cardNumberLabel() + QStringLiteral(" **** 1111"))) << texts.join('|').toStdString();
    EXPECT_FALSE(texts.join('|').contains(QStringLiteral("4111111111111111")));
    EXPECT_FALSE(texts.join('|').contains(QStringLiteral("123")));

    pay->editPaymentInfo();
    spinFor(50);
    auto* edit = topAs<NewCreditCardPage>();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->form()->cardNumber()->text(), QStringLiteral("4111111111111111"));
    edit->pressCancel();
    ASSERT_TRUE(waitUntil([&] { return navigator.top() == pay; }));
    EXPECT_EQ(pay->controller().model().status, PaymentSectionStatus::UNSELECTED);
    EXPECT_TRUE(pay->controller().model().payment.cardNumber.isEmpty());
}

TEST_F(BillingPageTest, DeletingAMethodAsksFirst)
{
    BillingPage* page = openPage();
    page->tabController()->animateTo(2);
    spinFor(30);
    PaymentsMethodsTab* tab = page->methodsTab();
    tab->chooseMenuEntry(tab->rows().rowAt(1), PaymentsMethodsTab::MenuEntry::remove);
    spinFor(50);
    auto* question = topAs<DeleteMethodConfirmation>();
    ASSERT_TRUE(question);
    EXPECT_TRUE(api->actions.isEmpty());
    question->pressCancel();
    spinFor(30);
    EXPECT_TRUE(api->actions.isEmpty());

    tab->chooseMenuEntry(tab->rows().rowAt(1), PaymentsMethodsTab::MenuEntry::remove);
    spinFor(50);
    question = topAs<DeleteMethodConfirmation>();
    ASSERT_TRUE(question);
    question->pressDelete();
    ASSERT_TRUE(waitUntil([&] { return api->methodCalls == 2; }));
    EXPECT_EQ(api->actions, QStringList{"disable pm-mc"});

    // The recurrent method's entry stops it; another's makes it recurrent.
    tab->chooseMenuEntry(tab->rows().rowAt(0), PaymentsMethodsTab::MenuEntry::recurrent);
    tab->chooseMenuEntry(tab->rows().rowAt(1), PaymentsMethodsTab::MenuEntry::recurrent);
    spinFor(50);
    EXPECT_EQ(api->actions, (QStringList{"disable pm-mc", "stop pm-visa", "do pm-mc"}));
}

TEST_F(BillingPageTest, ADownloadedDocumentIsOpened)
{
    api->invoices << invoice(QStringLiteral("i1"));
    InvoiceModel noId = invoice(QString());
    api->invoices << noId;
    BillingPage* page = openPage();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("invoice.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n");
    file.close();
    api->document.push(path);
    page->invoiceTab()->pressButton(0, static_cast<int>(BillingRowButton::download));
    page->invoiceTab()->pressButton(1, static_cast<int>(BillingRowButton::download));  // no id: nothing
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringList{path});
    EXPECT_EQ(api->actions, QStringList{"invoice pdf i1"});
}

}  // namespace
