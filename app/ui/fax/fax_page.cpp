/*
 * Puts the fax lists, the fax-line settings and the send action on one page and connects them to a
 * FaxBloC. Each tab gets the bloc's streams to show and closures that call back into it, so data
 * comes in through streams and requests go out through calls. New fax and Resend are pushed as
 * pages of their own, and their results decide whether the sent list is loaded again. Documents
 * are requested by download() and opened later, when their path arrives on a stream.
 */
#include "ui/fax/fax_page.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/strings/strings_base.h"
#include "ui/base/desktop/desktop_content_card.h"
#include "ui/base/desktop/desktop_primary_action.h"
#include "ui/base/desktop/desktop_toolbar.h"
#include "ui/base/desktop/desktop_ui.h"
#include "ui/base/notices/app_toast.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/call_history/call_tabs_bar.h"
#include "ui/call_history/tab_controller.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/fax/fax_config_tab_body.h"
#include "ui/fax/fax_document_name.h"
#include "ui/fax/fax_glyphs.h"
#include "ui/fax/fax_list_tab.h"
#include "ui/fax/new_fax_page.h"
#include "ui/fax/resend_fax_page.h"
#include "ui/common/desktop_launcher.h"

#include <QDateTime>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Reads the current string table at each call, so closures that call it later follow a change of
// language.
const StringsBase& S()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

}  // namespace

// The tabs and both listeners are set up before loadInitialData(), so what it loads has somewhere
// to arrive.
FaxPage::FaxPage(QWidget* parent) : QWidget(parent), StateWithBloC<FaxBloC>("FaxPageState")
{
    setObjectName(QStringLiteral("FaxPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    tabs_ = new TabController(3, kReceivedTab, this);
    tabsBar_ = new CallTabsBar(tabs_,
                               {{[] { return S().faxInboxTab(); }},
                                {[] { return S().faxOutBoxTab(); }},
                                {[] { return S().faxConfigTab(); }}});
    // The label is passed as a finished string, unlike the tab captions, which are functions;
    // changeEvent() therefore has to set it again.
    sendAction_ = new DesktopPrimaryAction(FaxGlyphs::send(), S().sendFax(), [this] { openNewFax(); });
    toolbar_ = new DesktopToolbar(S().fax(), {sendAction_}, WebMenuIcon::fax, tabsBar_, this);
    column->addWidget(toolbar_);

    stack_ = new QStackedWidget();
    FaxBloC* b = bloc.get();

    FaxListTab::Inputs in;
    in.list = &b->receivedFaxStream();
    in.pageLoading = &b->receivedFaxLoadingStream();
    in.fullLoading = &b->receivedFaxFullLoadingStream();
    in.failure = &b->receivedFaxFailureStream();
    // The search text is ignored here, so received rows carry no search term from this tab, while
    // sent rows are built with it.
    in.rowOf = [](const FaxModel& fax, const QString&) { return FaxRows::faxInboxListItem(fax); };
    in.onAction = [this](const FaxModel& fax, FaxRow::Action) { download(fax, true); };
    // getReceivedFaxList() is not passed the text, so receivedTerms must be set before the call.
    // The load starts again at page 1, since the former pages belong to the former search.
    in.onSearch = [b](const QString& text) {
        b->receivedTerms = text;
        b->getReceivedFaxList(false, 1);
    };
    in.onRefresh = [b](std::function<void()> done) { b->refreshReceivedFaxList(std::move(done)); };
    in.onNextPage = [b] { b->getReceivedFaxList(true); };
    in.mayHaveMore = [b] { return b->receivedMayHaveMore(); };
    in.emptyGlyph = FaxGlyphs::fax();
    in.emptyTitle = [] { return S().noFaxReceived(); };
    in.emptyInfo = [] { return S().noFaxReceivedInfo(); };
    // The tab takes its own copy of the inputs, which lets the same struct be filled again for the
    // Sent tab. A field added to Inputs must be set in both rounds, or Sent would keep the value
    // meant for Received.
    received_ = new FaxListTab(in);
    received_->setObjectName(QStringLiteral("FaxReceivedTab"));

    in.list = &b->sendFaxStream();
    in.pageLoading = &b->sendFaxLoadingStream();
    in.fullLoading = &b->sendFaxFullLoadingStream();
    in.failure = &b->sendFaxFailureStream();
    in.rowOf = [](const FaxModel& fax, const QString& search) { return FaxRows::faxOutboxListItem(fax, search); };
    // Resend is the one action told apart; whatever else a sent row offers is treated as a
    // download.
    in.onAction = [this](const FaxModel& fax, FaxRow::Action action) {
        if (action == FaxRow::Action::resend) openResend(fax);
        else download(fax, false);
    };
    in.onSearch = [b](const QString& text) {
        b->sentTerms = text;
        b->getSendFaxList(false, 1);
    };
    in.onRefresh = [b](std::function<void()> done) { b->refreshSendFaxList(std::move(done)); };
    in.onNextPage = [b] { b->getSendFaxList(true); };
    in.mayHaveMore = [b] { return b->sentMayHaveMore(); };
    in.emptyGlyph = FaxGlyphs::send();
    in.emptyTitle = [] { return S().noFaxSent(); };
    in.emptyInfo = [] { return S().noFaxReceivedInfo(); };
    sent_ = new FaxListTab(in);
    sent_->setObjectName(QStringLiteral("FaxSentTab"));

    config_ = new FaxConfigTabBody(
        b->faxConfigurationStream(), [b] { b->getFaxConfigurations(); }, b->configurationFaxLoadingStream(),
        [b](std::function<void()> done) { b->refreshFaxConfigurations(std::move(done)); });
    config_->followLoadFailure(b->faxConfigurationFailureStream());

    // The order must match kReceivedTab, kSentTab and kConfigTab (0, 1, 2), because the tab index
    // is used directly as the stack index.
    stack_->addWidget(received_);
    stack_->addWidget(sent_);
    stack_->addWidget(config_);
    column->addWidget(new DesktopContentCard(stack_, this), 1);
    connect(tabs_, &TabController::indexChanged, this, [this](int index) { stack_->setCurrentIndex(index); });

    // The stream handlers and the callbacks of pushed pages can run later, so they go through a
    // guarded pointer that turns null when the page is destroyed.
    QPointer<FaxPage> self(this);
    downloadSub_ = b->downloadFileStream().listen([self](const QString& path) {
        if (self && !path.isEmpty()) DesktopLauncher::openFile(self, path);
    });
    errorSub_ = b->errorMessageStream().listen([self](const std::optional<QString>& message) {
        if (self && message && !message->isEmpty()) showSnackBar(*message, self);
    });

    b->loadInitialData();
    // Opened for a new fax asked for from outside (a quick action).
    if (b->quickActionActive()) {
        // Waits for the event loop, so New fax is not pushed while this page is still being
        // constructed.
        QTimer::singleShot(0, this, [self] {
            if (self) self->openNewFax();
        });
    }
}

FaxPage::~FaxPage()
{
    downloadSub_.cancel();
    errorSub_.cancel();
}

void FaxPage::openNewFax()
{
    QPointer<FaxPage> self(this);
    NavigationUtils::push(this, new NewFaxPage(), [self](const QVariant& result) {
        if (self) self->newFaxClosed(result);
    });
}

// Expects the destination as a string. Any other type, or an empty string, counts as nothing sent:
// no message, no change of tab and no reload.
void FaxPage::newFaxClosed(const QVariant& result)
{
    const QString destination = result.typeId() == QMetaType::QString ? result.toString() : QString();
    if (destination.isEmpty()) return;
    AppToast::Options options;
    options.toastLength = AppToast::Length::longLength;
    options.gravity = ToastView::Gravity::bottom;
    AppToast::showToast(S().sendFaxSuccessInfo1() + QLatin1Char(' ') + destination + QLatin1Char(' ')
                            + S().sendFaxSuccessInfo2(),
                        options);
    // Shows the Sent tab and loads its first page again, so the new fax can appear there.
    tabs_->animateTo(kSentTab);
    bloc->getSendFaxList(false, 1);
}

// Any valid, non-null result refreshes the sent list; closing the form without one leaves it as it
// is. Unlike newFaxClosed(), this shows no message and keeps the current tab.
void FaxPage::openResend(const FaxModel& fax)
{
    QPointer<FaxPage> self(this);
    NavigationUtils::push(this, new ResendFaxPage(fax), [self](const QVariant& result) {
        if (self && result.isValid() && !result.isNull()) self->bloc->refreshSendFaxList();
    });
}

// Only starts the request. The file is opened by the downloadFileStream() listener in the
// constructor, once a path that isn't empty arrives. A fax without a file id is skipped before the
// message, so the user is not told of a download that never starts.
void FaxPage::download(const FaxModel& fax, bool fromReceived)
{
    if (!fax.faxFileUuid || fax.faxFileUuid->isEmpty()) return;
    AppToast::Options options;
    options.gravity = ToastView::Gravity::bottom;
    AppToast::showToast(S().downloading(), options);
    // The current time is handed to the naming function as an argument.
    bloc->getFaxDocument(*fax.faxFileUuid, FaxDocumentName::of(fax, QDateTime::currentDateTime()), fromReceived);
}

// Only the title and the send label are set here; the list tabs handle the same event themselves.
void FaxPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        toolbar_->setTitle(S().fax());
        sendAction_->setLabel(S().sendFax());
    }
    QWidget::changeEvent(event);
}

void FaxPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), DesktopUI::sectionBackground(this));
}
