#include "billing_pages_fakes.h"

#include "domain/exceptions/server_exception.h"
#include "domain/exceptions/socket_exception.h"
#include "support/current_strings.h"
#include "support/snack_bar_log.h"
#include "ui/base/desktop/desktop_back_button.h"
#include "ui/base/desktop/desktop_page_bar.h"
#include "ui/base/desktop/desktop_refresh_button.h"
#include "ui/base/list/loading_full_page_widget.h"
#include "ui/base/list_view/list_load_failure_state.h"
#include "ui/base/list_view/paged_list_frame.h"
#include "ui/base/notices/app_toast.h"
#include "ui/base/notices/snack_bar_view.h"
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
#include "ui/common/navigation/desktop_modal_overlay.h"
#include "ui/common/navigation/app_navigator.h"
#include "utils/quorvix_open_file.h"

#include <algorithm>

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
            settle();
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
        settle();
        return page;
    }
    template <class T>
    T* topAs()
    {
        return qobject_cast<T*>(navigator.top());
    }
    QString snack() const
    {
        SnackBarView* view = SnackBarView::shownIn(&navigator);
        return view ? view->message() : QString();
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
    settle();
    EXPECT_EQ(api->requests(), requests);
}

TEST_F(BillingPageTest, AShortListAsksForTheNextPageUntilItScrollsOrEnds)
{
    for (int n = 1; n <= 25; ++n) api->invoices << invoice(QStringLiteral("i%1").arg(n));
    // The height of a row and of what the window shows around the list:
    // each case's window is as tall as its rows.
    int rowHeight = 0;
    int around = 0;
    {
        BillingPage* probe = openPage();
        RowListView* list = probe->invoiceTab()->list();
        rowHeight = list->rowDelegate()->rowHeight() + 2 * list->spacing();
        around = navigator.height() - list->viewport()->height();
        navigator.pop();
        settle();
    }
    ASSERT_GT(rowHeight, 0);
    const struct {
        const char* name;
        int rowsInView;
        // The view must hold at least `fitting` rows and fewer than `filling`.
        int fitting, filling;
        QList<int> pages;
    } cases[] = {
        // The ten rows of the first page fill the view: it is enough.
        {"short", 8, 0, 10, {1}},
        // Neither ten nor twenty rows fill the view: each page of ten is
        // followed by the next, until the short last page.
        {"tall", 22, 20, 1000, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        api->invoicePages.clear();
        navigator.resize(900, around + c.rowsInView * rowHeight);
        BillingPage* page = openPage();
        RowListView* list = page->invoiceTab()->list();
        const int view = list->viewport()->height();
        ASSERT_GE(view, c.fitting * rowHeight) << "a view " << view << " high is too short for the case";
        ASSERT_LT(view, c.filling * rowHeight) << "a view " << view << " high is too tall for the case";
        const int rows = std::min<int>(10 * c.pages.size(), api->invoices.size());
        ASSERT_TRUE(waitUntil([&] { return page->invoiceTab()->rows().rows().size() == rows; }))
            << page->invoiceTab()->rows().rows().size() << " rows of " << rowHeight << " in a view " << view << " high";
        settle();
        EXPECT_EQ(api->invoicePages, c.pages) << "rows of " << rowHeight << " in a view " << view << " high";
    }
}

// The success popup shows its own card only: the sheet that holds it paints
// no box of its own around it.
TEST_F(BillingPageTest, TheSuccessPopupIsItsCardAlone)
{
    api->invoices << invoice(QStringLiteral("i1"), 49.5);
    BillingPage* page = openPage();
    page->invoiceTab()->pressButton(0, static_cast<int>(BillingRowButton::pay));
    settle();
    auto* pay = topAs<PaymentPage>();
    ASSERT_TRUE(pay);
    pay->showSuccess();
    settle();
    auto* popup = qobject_cast<DesktopModalOverlay*>(navigator.topView());
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->card()->fillColor().alpha(), 0);
    navigator.pop();
    settle();
}

TEST_F(BillingPageTest, PayingAnInvoiceReloadsBothListsOnce)
{
    api->invoices << invoice(QStringLiteral("i1"), 49.5);
    api->payments << payment(QStringLiteral("p1"));
    BillingPage* page = openPage();
    page->invoiceTab()->pressButton(0, static_cast<int>(BillingRowButton::pay));
    settle();
    auto* pay = topAs<PaymentPage>();
    ASSERT_TRUE(pay);
    // The stored methods the billing page loaded, the first chosen.
    auto rows = pay->methodSection()->findChildren<StoredMethodRow*>();
    ASSERT_EQ(rows.size(), 2);
    rows.first()->actionButton()->click();
    settle();
    EXPECT_EQ(pay->controller().model().status, PaymentSectionStatus::STORED);

    api->paid.hold = true;
    pay->pressConfirm();
    pay->pressConfirm();
    // Off, and looking so.
    EXPECT_FALSE(pay->confirmButton()->isEnabled());
    EXPECT_FALSE(pay->confirmButton()->hasAction());
    const QList<int> invoicePages = api->invoicePages, paymentPages = api->paymentPages;
    api->paid.release();
    ASSERT_TRUE(waitUntil([&] { return navigator.topKind() == AppNavigator::RouteKind::BottomSheet; }));
    EXPECT_EQ(api->paymentBodies.size(), 1);

    // The popup's button: back to the billing page, both lists reloaded once.
    pay->backToInvoices();
    ASSERT_TRUE(waitUntil([&] { return navigator.top() == page; }));
    settle();
    EXPECT_EQ(api->invoicePages.size(), invoicePages.size() + 1);
    EXPECT_EQ(api->paymentPages.size(), paymentPages.size() + 1);
    EXPECT_EQ(api->methodCalls, 1);
}

// While a payment is on its way, neither Escape nor back closes the payment
// page. However it is closed once a payment may have been made (accepted:
// the page goes with its success popup, closed any way; or sent without a
// known outcome), the billing page reloads, and until the service's list
// shows the invoice open again it offers no pay pill and opens no second
// payment page.
TEST_F(BillingPageTest, EveryWayOfClosingAfterAPaymentLeavesTheInvoiceUnpayableUntilReloaded)
{
    using Outcome = std::variant<bool, AppError>;
    struct Case {
        const char* what;
        Outcome outcome;
        QString said;  // on the payment page; none for an accepted payment
        std::function<void(PaymentPage*)> close;
    };
    const auto escape = [this] { QTest::keyClick(navigator.topView(), Qt::Key_Escape); };
    const auto clickOutside = [this] { QTest::mouseClick(navigator.topView(), Qt::LeftButton, {}, QPoint(3, 3)); };
    const auto back = [this] { navigator.maybePop(); };
    const auto popped = [this] { navigator.pop(); };
    const AppError timedOut =
        AppError::of(SocketException(QStringLiteral("Connection timed out"), SocketException::Kind::cut));
    const AppError cut =
        AppError::of(SocketException(QStringLiteral("Connection closed by the server"), SocketException::Kind::cut));
    const AppError notOpen = AppError::of(
        ServerException::validationError(400, QJsonObject{{QStringLiteral("detail"), QStringLiteral("The invoice is not open")}}));
    const std::vector<Case> cases{
        {"the popup's button", true, {},
         [this](PaymentPage*) {
             auto* button = navigator.topView()->findChild<QAbstractButton*>(QStringLiteral("backToInvoices"));
             ASSERT_TRUE(button);
             button->click();
         }},
        {"a click outside the popup", true, {}, [&](PaymentPage*) { clickOutside(); }},
        {"Escape on the popup", true, {}, [&](PaymentPage*) { escape(); }},
        {"the popup closed from elsewhere", true, {}, [&](PaymentPage*) { popped(); }},
        {"timed out, then Escape", timedOut, s().paymentOutcomeUnknown(), [&](PaymentPage*) { escape(); }},
        {"connection cut, then back", cut, s().paymentOutcomeUnknown(), [&](PaymentPage*) { back(); }},
        {"no longer open, then Escape", notOpen, s().invoiceNotOpen(), [&](PaymentPage*) { escape(); }},
        {"timed out, closed from elsewhere", timedOut, s().paymentOutcomeUnknown(), [&](PaymentPage*) { popped(); }},
    };
    for (std::size_t n = 0; n < cases.size(); ++n) api->invoices << invoice(QStringLiteral("i%1").arg(n), 5.0);
    BillingPage* page = openPage();
    InvoiceTap* tab = page->invoiceTab();
    auto* delegate = tab->list()->rowDelegate();
    const QRect rowRect(0, 0, 800, delegate->rowHeight());
    const auto offersPay = [&](int row) { return delegate->buttons(tab->rows().index(row), rowRect, nullptr).size() == 2; };

    for (std::size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.what);
        const int row = int(n);
        ASSERT_TRUE(offersPay(row));
        if (const bool* accepted = std::get_if<bool>(&c.outcome)) api->paid.push(*accepted);
        else api->paid.push(std::get<AppError>(c.outcome));
        tab->pressButton(row, static_cast<int>(BillingRowButton::pay));
        auto* pay = topAs<PaymentPage>();
        ASSERT_TRUE(pay);
        pay->controller().selectExistPaymentMethod(pay->controller().model().paymentMethods.first());
        api->paid.hold = true;
        pay->pressConfirm();
        ASSERT_TRUE(waitUntil([&] { return api->paid.held.size() == 1; }));
        EXPECT_TRUE(pay->controller().sending());
        api->paid.hold = false;
        api->paid.release();
        ASSERT_TRUE(waitUntil([&] { return pay->controller().mayHavePaid() && !pay->controller().isLoading(); }));
        EXPECT_FALSE(pay->confirmButton()->isEnabled());
        EXPECT_FALSE(pay->confirmButton()->hasAction());
        if (c.said.isEmpty()) {
            ASSERT_TRUE(waitUntil([&] { return navigator.topKind() == AppNavigator::RouteKind::BottomSheet; }));
        } else {
            EXPECT_EQ(snack(), c.said);
        }

        // The reload is held on its way: meanwhile the invoice is pending.
        api->invoiceScript.hold = true;
        const qsizetype reloads = api->invoicePages.size();
        c.close(pay);
        ASSERT_TRUE(waitUntil([&] { return navigator.top() == page; }));
        ASSERT_TRUE(waitUntil([&] { return api->invoiceScript.held.size() == 1; }));
        EXPECT_EQ(api->invoicePages.size(), reloads + 1);
        EXPECT_FALSE(offersPay(row));
        page->payInvoice(tab->rows().rowAt(row));
        EXPECT_EQ(navigator.top(), page);
        EXPECT_EQ(snack(), s().paymentAwaitingReload());
        EXPECT_EQ(api->paymentBodies.size(), qsizetype(n + 1));

        // The service lists it open again: it may be paid.
        api->invoiceScript.hold = false;
        api->invoiceScript.release();
        ASSERT_TRUE(waitUntil([&] { return offersPay(row); }));
    }
}

// A click as the user makes it: on whatever is seen at `at` (a point of
// `root`), which passes it up when it does not take it.
void clickWhereSeen(QWidget* root, QPoint at)
{
    QWidget* seen = root->childAt(at);
    if (!seen) seen = root;
    QTest::mouseClick(seen, Qt::LeftButton, {}, seen->mapFrom(root, at));
}

// With the service down, neither the balance nor a list poses as data: the
// balance is the last one the service gave, or says it cannot be loaded
// now; each tab says it cannot load in place of an empty list, and no
// message is stacked over them.
TEST_F(BillingPageTest, WhatTheServiceDidNotGiveIsNeverShownAsZeroOrAsAnEmptyList)
{
    struct Case {
        const char* what;
        bool balanceAskedBefore;
        QString balance;
    };
    const std::vector<Case> cases{
        {"no balance known", false, s().balanceCannotLoad()},
        {"the balance the settings row got", true, QStringLiteral("$ 178.50")},
    };
    api->invoices << invoice(QStringLiteral("i1"), 178.5) << invoice(QStringLiteral("i2"), 20.0, InvoiceStatus::PAID);
    const AppError down =
        AppError::of(SocketException(QStringLiteral("Connection refused"), SocketException::Kind::neverConnected));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        repo->cleanCache();
        if (c.balanceAskedBefore) {
            std::optional<double> got;
            repo->getBalanceDueFromApi([&](double b) { got = b; });
            ASSERT_TRUE(waitUntil([&] { return got.has_value(); }));
        }
        SnackBarLog said(&navigator);
        api->invoiceScript.push(down);
        api->paymentScript.push(down);
        api->methods.push(down);
        auto* page = new BillingPage();
        navigator.push(page);
        EXPECT_NE(page->balanceText(), QStringLiteral("$ 0.00"));
        const std::vector<std::pair<const char*, PagedListFrame*>> tabs{
            {"invoices", page->invoiceTab()->frame()},
            {"payments", page->paymentsTab()->frame()},
            {"methods", page->methodsTab()->frame()}};
        for (int tab = 0; tab < int(tabs.size()); ++tab) {
            SCOPED_TRACE(tabs[tab].first);
            page->tabController()->animateTo(tab);
            PagedListFrame* frame = tabs[tab].second;
            ASSERT_TRUE(waitUntil([&] { return frame->loadFailureShown(); }));
            EXPECT_FALSE(frame->emptyStateShown());
            EXPECT_FALSE(frame->listShown());
            EXPECT_EQ(frame->loadFailureState()->titleText(), s().listCannotLoad());
        }
        EXPECT_EQ(page->balanceText(), c.balance);
        EXPECT_TRUE(said.messages().isEmpty()) << said.messages().join(QLatin1Char('|')).toStdString();

        // The user's refresh, once the service answers: rows and the balance.
        page->tabController()->animateTo(0);
        QFuture<void> done = page->findChild<DesktopRefreshButton*>()->run();
        ASSERT_TRUE(waitUntil([&] { return done.isFinished(); }));
        settle();
        EXPECT_EQ(page->invoiceTab()->rows().rows().size(), 2);
        EXPECT_FALSE(page->invoiceTab()->frame()->loadFailureShown());
        EXPECT_EQ(page->balanceText(), QStringLiteral("$ 178.50"));
    }
}

// Asked to close while its payment is on its way, whichever way (Escape,
// its Cancel, the billing page's Cancel seen around it), the payment page
// says once, in words, that the payment is being sent and that it closes
// when the service answers; however often it is asked, it says no more.
// With the answer it closes, and its outcome is said over the window.
TEST_F(BillingPageTest, AskedToCloseWhileAPaymentIsOnItsWayItSaysSoOnceAndClosesWithTheAnswer)
{
    using Outcome = std::variant<bool, AppError>;
    const AppError cut =
        AppError::of(SocketException(QStringLiteral("Connection closed by the server"), SocketException::Kind::cut));
    const AppError badCard = AppError::of(ServerException::validationError(
        400, QJsonObject{{QStringLiteral("detail"), QStringLiteral("Card number is invalid")}}));
    BillingPage* page = nullptr;
    PaymentPage* pay = nullptr;
    const auto escape = [&] { QTest::keyClick(navigator.topView(), Qt::Key_Escape); };
    const auto payCancel = [&] {
        DesktopBackButton* back = pay->findChild<DesktopPageBar*>()->backButton();
        clickWhereSeen(&navigator, back->mapTo(&navigator, back->rect().center()));
    };
    const auto billingCancel = [&] {
        DesktopBackButton* back = page->findChild<DesktopPageBar*>()->backButton();
        const QPoint at = back->mapTo(&navigator, back->rect().center());
        auto* sheet = qobject_cast<DesktopModalOverlay*>(navigator.topView());
        ASSERT_TRUE(sheet);
        ASSERT_FALSE(sheet->card()->geometry().contains(at)) << "seen beside the payment page";
        clickWhereSeen(&navigator, at);
    };
    struct Case {
        const char* what;
        std::function<void()> ask;
        Outcome outcome;
        QString saidAfter;  // over the window once it closed; none when accepted
        bool handsBackPaid;
    };
    const std::vector<Case> cases{
        {"Escape, accepted", escape, true, {}, true},
        {"its Cancel, the answer cut off", payCancel, cut, s().paymentOutcomeUnknown(), true},
        {"the billing page's Cancel, refused", billingCancel, badCard, s().invalidCardNumber(), false},
    };
    for (std::size_t n = 0; n < cases.size(); ++n) api->invoices << invoice(QStringLiteral("i%1").arg(n), 5.0);
    page = openPage();
    InvoiceTap* tab = page->invoiceTab();
    auto* delegate = tab->list()->rowDelegate();
    const QRect rowRect(0, 0, 800, delegate->rowHeight());
    const auto offersPay = [&](int row) { return delegate->buttons(tab->rows().index(row), rowRect, nullptr).size() == 2; };

    for (std::size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.what);
        const int row = int(n);
        if (const bool* accepted = std::get_if<bool>(&c.outcome)) api->paid.push(*accepted);
        else api->paid.push(std::get<AppError>(c.outcome));
        tab->pressButton(row, static_cast<int>(BillingRowButton::pay));
        pay = topAs<PaymentPage>();
        ASSERT_TRUE(pay);
        // Opened: the sheet shows it.
        ASSERT_TRUE(waitUntil([&] { return pay->isVisible(); }));
        pay->controller().selectExistPaymentMethod(pay->controller().model().paymentMethods.first());
        api->paid.hold = true;
        pay->pressConfirm();
        ASSERT_TRUE(waitUntil([&] { return api->paid.held.size() == 1; }));
        settle();
        SnackBarLog said(&navigator);

        c.ask();
        settle();
        EXPECT_EQ(navigator.top(), pay);
        EXPECT_TRUE(pay->closesWhenAnswered());
        EXPECT_TRUE(pay->sendingLayer()->isVisible());
        EXPECT_EQ(pay->sendingLayer()->text(), s().paymentBeingSent());
        // Asked again, every way: nothing more is said.
        for (int again = 0; again < 3; ++again) {
            c.ask();
            escape();
            payCancel();
            billingCancel();
        }
        settle();
        EXPECT_EQ(navigator.top(), pay);
        EXPECT_TRUE(said.messages().isEmpty()) << said.messages().join(QLatin1Char('|')).toStdString();
        const auto notices = pay->findChildren<TXText*>();
        EXPECT_EQ(std::count_if(notices.begin(), notices.end(),
                                [](const TXText* t) { return t->text() == s().paymentBeingSent(); }),
                  1);

        // The answer: the page closes, and says how it went.
        api->invoiceScript.hold = true;
        api->paid.hold = false;
        api->paid.release();
        ASSERT_TRUE(waitUntil([&] { return navigator.top() == page; }));
        EXPECT_NE(navigator.topKind(), AppNavigator::RouteKind::BottomSheet);
        if (c.saidAfter.isEmpty()) {
            EXPECT_TRUE(said.messages().isEmpty()) << said.messages().join(QLatin1Char('|')).toStdString();
            ASSERT_NE(AppToast::current(), nullptr);
            EXPECT_EQ(AppToast::current()->message(), s().thankYouForPayment());
        } else {
            EXPECT_EQ(said.messages(), QStringList{c.saidAfter});
        }
        // A payment that may have been made leaves the invoice unpayable and
        // reloads the lists; a refused one changes nothing.
        settle();
        EXPECT_EQ(api->invoiceScript.held.size(), c.handsBackPaid ? 1u : 0u);
        EXPECT_EQ(offersPay(row), !c.handsBackPaid);
        api->invoiceScript.hold = false;
        api->invoiceScript.release();
        settle();
    }
}

// A refresh while the service cannot be reached keeps each tab's rows and
// the balance, and says why nothing new came.
TEST_F(BillingPageTest, ARefreshOfflineKeepsTheRowsAndSaysWhy)
{
    for (int n = 1; n <= 3; ++n) api->invoices << invoice(QStringLiteral("i%1").arg(n), 2.5);
    api->payments << payment(QStringLiteral("p1")) << payment(QStringLiteral("p2"));
    BillingPage* page = openPage();
    auto* refresh = page->findChild<DesktopRefreshButton*>();
    ASSERT_TRUE(refresh);
    const QString balance = page->balanceText();
    QStringList said;
    Subscription sub = page->controller().errorMessageStream().listen([&](const std::optional<QString>& m) {
        if (m) said << *m;
    });
    said.clear();
    network->set(NetworkStatus::none);
    struct Case {
        const char* what;
        int tab;
        std::function<qsizetype()> rows;
    };
    const std::vector<Case> cases{
        {"invoices", 0, [&] { return page->invoiceTab()->rows().rows().size(); }},
        {"payments", 1, [&] { return page->paymentsTab()->rows().rows().size(); }},
        {"methods", 2, [&] { return page->methodsTab()->rows().rows().size(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page->tabController()->animateTo(c.tab);
        settle();
        said.clear();
        const qsizetype before = c.rows();
        ASSERT_GT(before, 0);
        QFuture<void> done = refresh->run();
        ASSERT_TRUE(waitUntil([&] { return done.isFinished(); }));
        settle();
        EXPECT_EQ(said, QStringList{s().notNetworkConnect()});
        EXPECT_EQ(snack(), s().notNetworkConnect());
        EXPECT_EQ(c.rows(), before);
        EXPECT_EQ(page->balanceText(), balance);
    }
}

TEST_F(BillingPageTest, ConfirmWithoutAMethodShowsTheMessageAndSendsNothing)
{
    api->invoices << invoice(QStringLiteral("i1"));
    BillingPage* page = openPage();
    page->payInvoice(invoice(QStringLiteral("i1")));
    settle();
    auto* pay = topAs<PaymentPage>();
    ASSERT_TRUE(pay);
    std::optional<QString> shown;
    Subscription sub = pay->controller().errorMessageStream().listen([&](const std::optional<QString>& m) { shown = m; });
    pay->pressConfirm();
    EXPECT_EQ(shown, s().paymentMethodRequired());
    EXPECT_TRUE(pay->confirmButton()->isEnabled());
    EXPECT_TRUE(pay->confirmButton()->hasAction());
    EXPECT_TRUE(api->paymentBodies.isEmpty());
}

TEST_F(BillingPageTest, EditingANewCardAndCancellingDropsIt)
{
    BillingPage* page = openPage();
    page->payInvoice(invoice(QStringLiteral("i1")));
    settle();
    auto* pay = topAs<PaymentPage>();
    ASSERT_TRUE(pay);
    pay->openNewCard();
    settle();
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
    settle();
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
    settle();
    PaymentsMethodsTab* tab = page->methodsTab();
    tab->chooseMenuEntry(tab->rows().rowAt(1), PaymentsMethodsTab::MenuEntry::remove);
    settle();
    auto* question = topAs<DeleteMethodConfirmation>();
    ASSERT_TRUE(question);
    EXPECT_TRUE(api->actions.isEmpty());
    question->pressCancel();
    settle();
    EXPECT_TRUE(api->actions.isEmpty());

    tab->chooseMenuEntry(tab->rows().rowAt(1), PaymentsMethodsTab::MenuEntry::remove);
    settle();
    question = topAs<DeleteMethodConfirmation>();
    ASSERT_TRUE(question);
    question->pressDelete();
    ASSERT_TRUE(waitUntil([&] { return api->methodCalls == 2; }));
    EXPECT_EQ(api->actions, QStringList{"disable pm-mc"});

    // The recurrent method's entry stops it; another's makes it recurrent.
    tab->chooseMenuEntry(tab->rows().rowAt(0), PaymentsMethodsTab::MenuEntry::recurrent);
    tab->chooseMenuEntry(tab->rows().rowAt(1), PaymentsMethodsTab::MenuEntry::recurrent);
    settle();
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
