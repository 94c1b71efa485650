/*
 * Takes one invoice from choosing a payment method to the thanks. The constructor builds the
 * widgets, subscribes to the bloc's streams and then has it load; from there, choices go to the
 * bloc and the published model comes back to showSection(), which rebuilds the method section.
 * Closing follows strict rules: while a payment is on its way the page stays, and once one may
 * have been made it leaves with true so that the billing page reloads. closing_ marks that the
 * page is already leaving, which keeps it from being popped twice.
 */
#include "ui/billing/new_payment/payment_page.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/desktop/desktop_ui.h"
#include "ui/base/list/loading_full_page_widget.h"
#include "ui/base/notices/app_toast.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/base/text/tx_text.h"
#include "ui/base/desktop/desktop_card.h"
#include "ui/base/desktop/desktop_hairline.h"
#include "ui/billing/billing_view_parts.h"
#include "ui/billing/new_payment/new_ach_page.h"
#include "ui/billing/new_payment/new_credit_card_page.h"
#include "ui/billing/new_payment/payment_review.h"
#include "ui/billing/new_payment/stored_method_row.h"
#include "ui/common/navigation/desktop_bottom_sheet_view.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/common/sheet_page_parts.h"
#include "utils/calendar.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

TXText* heading(const QString& text, QWidget* parent)
{
    TXText::Style style;
    style.size = 15;
    style.weight = 700;
    style.themeColor = &QuorvixColors::textHeading;
    return new TXText(text, style, parent);
}

TXText* line(const QString& text, QWidget* parent)
{
    TXText::Style style;
    style.size = 14;
    style.themeColor = &QuorvixColors::textPrimary;
    return new TXText(text, style, parent);
}

QWidget* divider(QWidget* parent)
{
    return new DesktopHairline(1, parent);
}

// The popup after a payment: a check mark, the thanks, the amount and the
// way back to the invoices.
class PaymentSuccessCard : public QWidget {
public:
    PaymentSuccessCard(double total, std::function<void()> back, QWidget* parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("PaymentSuccessCard"));
        setFixedSize(320, 320);
        auto* column = new QVBoxLayout(this);
        // The top margin leaves room for the check mark that paintEvent() draws: 24 above it, 55
        // for the circle and 12 below, 91 in all. Change these numbers together with those in the
        // drawing.
        column->setContentsMargins(24, 24 + 55 + 12, 24, 24);
        column->setSpacing(8);
        TXText::Style thanks;
        thanks.size = 18;
        thanks.bold = true;
        thanks.alignment = Qt::AlignCenter;
        thanks.maxLines = 2;
        column->addWidget(new TXText(strings().thankYouForPayment(), thanks, this));
        TXText::Style label;
        label.size = 18;
        label.alignment = Qt::AlignCenter;
        label.maxLines = 2;
        column->addWidget(new TXText(strings().totalPaymentAmount(), label, this));
        TXText::Style amount;
        amount.size = 26;
        amount.bold = true;
        amount.alignment = Qt::AlignCenter;
        column->addWidget(new TXText(QStringLiteral("$") + BillingViewParts::amountText(total), amount, this));
        column->addStretch(1);
        auto* button = new TXButton(std::move(back), strings().backToInvoices(), this);
        button->setObjectName(QStringLiteral("backToInvoices"));
        column->addWidget(button);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const auto& c = QuorvixColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(c.cardBackground);
        p.drawRoundedRect(QRectF(rect()), 20, 20);
        // Centred across the card: with a width of 320 the circle starts at (320 - 55) / 2 =
        // 132.5.
        BillingViewParts::checkCircleGlyph().paint(p, QRectF((width() - 55) / 2.0, 24, 55, 55), c.primary);
    }
};

}  // namespace

PaymentPage::PaymentPage(const InvoiceModel& invoice, QWidget* parent)
    : QWidget(parent), StateWithBloC<PaymentBloC>("PaymentPageState"), invoice_(invoice)
{
    setObjectName(QStringLiteral("PaymentPage"));
    QVBoxLayout* column = SheetPageParts::frame(this);
    QWidget* body = column->parentWidget();
    title_ = SheetPageParts::title(strings().paymentForInvoice(), false, body);
    column->addWidget(title_);

    detailsHeading_ = heading(strings().invoiceDetails(), body);
    column->addWidget(detailsHeading_);
    auto* details = new DesktopCard(body);
    auto* detailsColumn = new QVBoxLayout(details);
    detailsColumn->setContentsMargins(16, 14, 16, 14);
    detailsColumn->setSpacing(6);
    // The three lines start empty; the retext() call further down gives them their text.
    numberLine_ = line(QString(), details);
    createdLine_ = line(QString(), details);
    totalLine_ = line(QString(), details);
    detailsColumn->addWidget(numberLine_);
    detailsColumn->addWidget(createdLine_);
    detailsColumn->addWidget(totalLine_);
    column->addWidget(details);

    methodHeading_ = heading(strings().paymentMethod(), body);
    column->addWidget(methodHeading_);
    section_ = new DesktopCard(body);
    section_->setObjectName(QStringLiteral("paymentMethodSection"));
    sectionLayout_ = new QVBoxLayout(section_);
    sectionLayout_->setContentsMargins(16, 10, 16, 14);
    sectionLayout_->setSpacing(8);
    column->addWidget(section_);
    column->addStretch(1);

    // Confirm stays at the bottom, over the content.
    auto* footer = new QWidget(this);
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(24, 8, 24, 16);
    confirm_ = new TXButton([this] { pressConfirm(); }, strings().confirmPayment(), std::nullopt, std::nullopt, footer);
    confirm_->setBackgroundSlot(&QuorvixColors::success);
    confirm_->setObjectName(QStringLiteral("confirmPayment"));
    footerLayout->addStretch(1);
    footerLayout->addWidget(confirm_);
    footerLayout->addStretch(1);
    // Goes into the page's own layout, not into `column`, so SheetPageParts::frame() must have run
    // before this.
    layout()->addWidget(footer);

    // Over the content under the bar: its Cancel stays within reach.
    sendingLayer_ = new LoadingFullPageWidget(bloc->isLoadingStream(),
                                              findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly));
    retext();

    // The subscriptions come before the load at the end, whose published model builds the section
    // for the first time.
    sectionSub_ = bloc->paymentSectionStream().listen([this](const PaymentMethodUIModel* model) {
        if (model) showSection(*model);
    });
    doneSub_ = bloc->paymentDoneStream().listen([this](bool done) {
        // On success the bloc has already set paid_, so this switches Confirm off before the
        // thanks appear.
        refreshConfirm();
        if (!done) return;
        // The page closes with the answer: the thanks go over the window.
        if (closeWhenAnswered_) AppToast::showToast(strings().thankYouForPayment());
        else showSuccess();
    });
    // Lowered once the answer (or the failure) has been published.
    loadingSub_ = bloc->isLoadingStream().listen([this](bool loading) {
        refreshConfirm();
        // The bloc lowers sending_ before it lowers loading, so a page asked to close during the
        // payment goes at this point, after any thanks or error was published. Without such a
        // request the page stays open.
        if (!loading && closeWhenAnswered_ && !bloc->sending()) closeAnswered();
    });
    errorSub_ = bloc->errorMessageStream().listen([this](const std::optional<QString>& message) {
        if (message && !message->isEmpty()) showSnackBar(*message, this);
    });
    bloc->loadPaymentMethodInfo(invoice_.id);
}

PaymentPage::~PaymentPage()
{
    // The listeners hold a plain this, so they are cut off before the members they use are
    // destroyed.
    sectionSub_.cancel();
    doneSub_.cancel();
    loadingSub_.cancel();
    errorSub_.cancel();
}

void PaymentPage::retext()
{
    title_->setText(strings().paymentForInvoice());
    detailsHeading_->setText(strings().invoiceDetails());
    numberLine_->setText(strings().numberLabel() + QLatin1Char(' ') + invoice_.number);
    createdLine_->setText(strings().createdDateLabel() + QLatin1Char(' ')
                          + Calendar::showInFormat(QStringLiteral("MMM dd, yyyy"), invoice_.date_created));
    totalLine_->setText(strings().totalLabel() + QStringLiteral(" $") + BillingViewParts::amountText(invoice_.total));
    methodHeading_->setText(strings().paymentMethod());
    confirm_->setText(strings().confirmPayment());
    // The layer has this text only after closeWhenAnswered() put it there, so before that there is
    // nothing to translate.
    if (closeWhenAnswered_) sendingLayer_->setText(strings().paymentBeingSent());
    // The page keeps no pointers to the widgets inside the section, so they change language by
    // being built again from the last published model.
    if (bloc->paymentSectionStream().hasValue() && bloc->paymentSectionStream().value())
        showSection(*bloc->paymentSectionStream().value());
}

void PaymentPage::showSection(const PaymentMethodUIModel& model)
{
    // takeAt() hands over the layout item, which must be deleted here, but not the widget it
    // refers to. The widget goes through deleteLater() because this often runs inside its own
    // click: pressing a stored method makes the bloc publish, which leads straight back here, and
    // deleting the row at once would destroy it under its running handler.
    while (QLayoutItem* item = sectionLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    QWidget* parent = section_;
    switch (model.status) {
    case PaymentSectionStatus::UNSELECTED: {
        for (const PaymentMethodModel& method : model.paymentMethods) {
            // The lambda keeps its own copy of the method, since the row can outlive this loop and
            // the list it walks.
            sectionLayout_->addWidget(new StoredMethodRow(
                method, false, [this, method] { bloc->selectExistPaymentMethod(method); }, parent));
        }
        if (!model.paymentMethods.isEmpty()) sectionLayout_->addWidget(divider(parent));
        auto* card = new TXButton([this] { openNewCard(); }, strings().useNewCreditCard(), parent);
        card->setObjectName(QStringLiteral("useNewCreditCard"));
        auto* bank = new TXButton([this] { openNewAch(); }, strings().useBankAccountAch(), parent);
        bank->setObjectName(QStringLiteral("useBankAccountAch"));
        sectionLayout_->addWidget(card);
        sectionLayout_->addWidget(bank);
        break;
    }
    // The single row shown here works the other way round: pressing it drops the choice and brings
    // the full list back.
    case PaymentSectionStatus::STORED:
        if (model.selectedMethod) {
            sectionLayout_->addWidget(
                new StoredMethodRow(*model.selectedMethod, true, [this] { bloc->useOtherPaymentMethod(); }, parent));
        }
        break;
    case PaymentSectionStatus::NEW_CARD:
    // Both kinds of new payment share this layout; PaymentReview picks the heading and the lines
    // from the model.
    case PaymentSectionStatus::NEW_ACH: {
        sectionLayout_->addWidget(heading(PaymentReview::heading(model), parent));
        for (const PaymentReview::Line& entry : PaymentReview::lines(model))
            sectionLayout_->addWidget(line(entry.first + QLatin1Char(' ') + entry.second, parent));
        sectionLayout_->addWidget(divider(parent));
        auto* edit = new TXButton([this] { editPaymentInfo(); }, strings().editPaymentInfo(), parent);
        edit->setObjectName(QStringLiteral("editPaymentInfo"));
        sectionLayout_->addWidget(edit);
        break;
    }
    }
}

void PaymentPage::openNewCard()
{
    // The answer may arrive after this page has been destroyed; the QPointer is null then and the
    // result is dropped.
    QPointer<PaymentPage> self(this);
    NavigationUtils::push(this, new NewCreditCardPage(), [self](const QVariant& result) {
        // canConvert() alone would also accept a type that merely converts, so the exact type is
        // required. A Cancel text or an empty result matches neither condition and leaves the
        // section as it was.
        if (self && result.canConvert<CardFormValues>() && result.userType() == qMetaTypeId<CardFormValues>())
            self->bloc->setNewCreditCard(result.value<CardFormValues>());
    });
}

void PaymentPage::openNewAch()
{
    QPointer<PaymentPage> self(this);
    NavigationUtils::push(this, new NewACHPage(), [self](const QVariant& result) {
        if (self && result.userType() == qMetaTypeId<AchFormValues>())
            self->bloc->setNewACH(result.value<AchFormValues>());
    });
}

void PaymentPage::editPaymentInfo()
{
    const InvoicePaymentModel& payment = bloc->model().payment;
    QPointer<PaymentPage> self(this);
    const auto answered = [self](const QVariant& result) {
        if (!self) return;
        // Cancel while editing throws the entered payment away and returns to the choice of
        // methods. Closing the sheet without a result matches none of the branches, so the payment
        // stays as it was.
        if (result.userType() == QMetaType::QString && result.toString() == NewCreditCardPage::kCancel)
            self->bloc->useOtherPaymentMethod();
        else if (result.userType() == qMetaTypeId<CardFormValues>())
            self->bloc->setNewCreditCard(result.value<CardFormValues>());
        else if (result.userType() == qMetaTypeId<AchFormValues>())
            self->bloc->setNewACH(result.value<AchFormValues>());
    };
    // The payment's own type decides which form opens, filled with its data; a stored method opens
    // neither.
    if (payment.type == InvoicePaymentModel::kNewCard) NavigationUtils::push(this, new NewCreditCardPage(payment), answered);
    else if (payment.type == InvoicePaymentModel::kNewBankAccount)
        NavigationUtils::push(this, new NewACHPage(payment), answered);
}

void PaymentPage::pressConfirm()
{
    if (!bloc->canSubmit()) return;
    // With nothing chosen, validateSubmitData() publishes the message that errorSub_ shows as a
    // snack bar, and nothing is sent.
    if (bloc->validateSubmitData()) bloc->makePayment();
    refreshConfirm();
}

// Brings the button in line with canSubmit(). It has to run after anything that changes that
// answer: a press, the result of a payment and the rise or fall of loading.
void PaymentPage::refreshConfirm()
{
    // Without its action the button also looks off, not only acts so.
    if (bloc->canSubmit()) confirm_->setAction([this] { pressConfirm(); });
    else confirm_->setAction(nullptr);
}

void PaymentPage::showSuccess()
{
    QPointer<PaymentPage> self(this);
    // Copied out, so the popup can be built without reading the page again.
    const double total = invoice_.total;
    showQModalBottomSheet2(
        this,
        [self, total]() -> QWidget* {
            auto* holder = new QWidget();
            auto* layout = new QVBoxLayout(holder);
            layout->setContentsMargins(16, 16, 16, 16);
            auto* card = new PaymentSuccessCard(total, [self] {
                if (self) self->backToInvoices();
            }, holder);
            // Remembered so that backToInvoices() closes the popup first and not the page beneath
            // it.
            if (self) self->successCard_ = card;
            layout->addWidget(card, 0, Qt::AlignCenter);
            return holder;
        },
        // The card is the popup: no second box behind it.
        QColor(Qt::transparent),
        // However the popup closes (its button, Escape, a click outside),
        // the page goes with it and tells the billing page to reload.
        [self](const QVariant&) {
            // Stops here if the page is gone or already leaving, so it is not popped a second
            // time.
            if (!self || self->closing_) return;
            AppNavigator* nav = AppNavigator::of(self);
            // pop() takes whatever is on top, so the page must be there itself; otherwise another
            // page would be closed in its place.
            if (!nav || nav->top() != self) return;
            self->closing_ = true;
            nav->pop(true);
        });
}

void PaymentPage::backToInvoices()
{
    // Closing the popup closes the page too.
    if (successCard_) {
        // Popping the popup runs the closing callback given in showSuccess(), and that one pops
        // the page with true. Popping the page here as well would do it twice.
        NavigationUtils::pop(successCard_);
        return;
    }
    closing_ = true;
    NavigationUtils::pop(this, true);
}

// Notes a wish to close that cannot be met yet and shows that the payment is being sent. The
// loading listener carries it out through closeAnswered().
void PaymentPage::closeWhenAnswered()
{
    // Said once, and it stays said until the answer.
    if (closeWhenAnswered_) return;
    closeWhenAnswered_ = true;
    sendingLayer_->setText(strings().paymentBeingSent());
}

void PaymentPage::closeAnswered()
{
    if (closing_) return;
    AppNavigator* nav = AppNavigator::of(this);
    if (!nav || nav->top() != this) return;
    closing_ = true;
    // True makes the billing page reload. A plainly refused payment gives an empty result, whereas
    // one with an unknown outcome counts as possibly made and gives true.
    nav->pop(bloc->mayHavePaid() ? QVariant(true) : QVariant());
}

void PaymentPage::barrierClicked()
{
    // A click outside during a payment is remembered like any other attempt to close; with nothing
    // being sent, this does nothing.
    if (bloc->sending()) closeWhenAnswered();
}

void PaymentPage::closeEvent(QCloseEvent* event)
{
    // While a payment is on its way the page stays until the answer.
    if (bloc->sending()) {
        // Ignoring the event makes Qt keep the widget open.
        event->ignore();
        closeWhenAnswered();
        return;
    }
    // Closed by the back button or Escape: once a payment may have been
    // made, the page closes itself so as to say so.
    if (closing_ || !bloc->mayHavePaid()) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    // Set before the pop, because popping may close the page and enter this method again, where
    // the flag lets it pass.
    closing_ = true;
    NavigationUtils::pop(this, true);
}

void PaymentPage::changeEvent(QEvent* event)
{
    // The base class still gets the event afterwards, so its own handling of language and style
    // changes is kept.
    if (event->type() == QEvent::LanguageChange) retext();
    QWidget::changeEvent(event);
}

void PaymentPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QuorvixColorsX::colors(this).pageBackground);
}
