#include "ui/call_history/call_page.h"

#include "res/strings/custom_localizations_delegate.h"
#include "ui/base/audio/audio_download_widget.h"
#include "ui/base/audio/audio_player_widget.h"
#include "ui/base/desktop/desktop_content_card.h"
#include "ui/base/desktop/desktop_format.h"
#include "ui/base/desktop/desktop_toolbar.h"
#include "ui/base/desktop/desktop_ui.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/list/connecting_widget.h"
#include "ui/base/list/filter_widget.h"
#include "ui/base/list_view/paged_list_frame.h"
#include "ui/base/list_view/row_list_view.h"
#include "ui/base/notices/app_toast.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/call_history/block_number_widget.h"
#include "ui/call_history/call_history_routes.h"
#include "ui/call_history/call_history_rows.h"
#include "ui/call_history/call_history_view_parts.h"
#include "ui/call_history/call_row_name.h"
#include "ui/call_history/call_tabs_bar.h"
#include "ui/call_history/tab_controller.h"
#include "ui/call_history/voice_mail_page.h"
#include "ui/call_start/call_start_pages_impl.h"
#include "ui/common/navigation/navigation_utils.h"
#include "utils/app_utils.h"
#include "utils/startup_probe.h"
#include "access/access_manager.h"

#include <QEvent>
#include <QPainter>
#include <QImage>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const StringsBase& S()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

void paintCallEmpty(QPainter& p, const QRectF& box, const QWidget*)
{
    const QImage picture(QStringLiteral(":/assets/images/call_empty.png"));
    const QSizeF size = QSizeF(picture.size()).scaled(box.size(), Qt::KeepAspectRatio);
    p.drawImage(QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size), picture,
                QRectF(picture.rect()));
}

}  // namespace

CallPage::CallPage(QWidget* parent)
    : QWidget(parent), StateWithBloC<CallBloC>("CallPageState"), pages_(std::make_unique<CallStartPagesImpl>(this))
{
    setObjectName(QStringLiteral("CallPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    toolbar_ = new DesktopToolbar(S().call(), {}, WebMenuIcon::calls, nullptr, this);
    column->addWidget(toolbar_);

    auto* body = new QWidget();
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    tabs_ = new TabController(2, 0, this);
    tabsBar_ = new CallTabsBar(tabs_, {{[] { return S().recentsTab(); }}, {[] { return S().voicemailTab(); }}},
                               [this](int index) { bloc->changeTab(index); }, body);
    bodyLayout->addWidget(tabsBar_);
    stack_ = new QStackedWidget(body);
    bodyLayout->addWidget(stack_, 1);
    column->addWidget(new DesktopContentCard(body, this), 1);

    // The recents list.
    model_ = new ListRowsModel<CallItem>([](const CallItem& item) { return contactDisplayName(item); }, this);
    delegate_ = new CallHistoryRowDelegate([this](int row) { return rowAt(row); }, this);
    list_ = new RowListView();
    list_->setModel(model_);
    list_->setRowDelegate(delegate_);
    terms_ = new TextEditingController(this);
    search_ = new FilterWidget(
        terms_,
        [this] {
            bloc->search(terms_->text());
            delegate_->setSearch(bloc->terms());
        },
        S().callSearch(),
        [this] {
            return CallHistoryViewParts::futureOf([this](std::function<void()> done) { refreshIfIdle(done); });
        });
    auto* empty = new CallHistoryViewParts::EmptyState(paintCallEmpty, QSize(240, 180), [] { return S().noCalls(); },
                                                       [] { return S().noCallsInfo(); });
    frame_ = new PagedListFrame(search_, list_, empty, bloc->fullScreenLoadingStream(), bloc->isLoadingStream());
    stack_->addWidget(frame_);
    voiceMail_ = new VoiceMailPage();
    stack_->addWidget(voiceMail_);
    connect(tabs_, &TabController::indexChanged, this, [this](int index) { stack_->setCurrentIndex(index); });

    connect(list_, &RowListView::rowClicked, this, [this](int row) { openHistory(model_->rowAt(row)); });
    connect(list_, &RowListView::buttonClicked, this, &CallPage::onButton);
    connect(list_, &RowListView::reachedEnd, this, [this] { bloc->scrolled(true); });

    rowsSub_ = bloc->callsStream().listen([this](const QList<CallItem>& rows) {
        model_->setRows(rows);
        frame_->setHasRows(!rows.isEmpty());
        if (!rows.isEmpty()) StartupProbe::pageFilled(list_->viewport());
    });
    errorSub_ = bloc->errorMessageStream().listen([this](const std::optional<QString>& message) {
        if (message && !message->isEmpty()) showSnackBar(*message, this);
    });
    connecting_ = new ConnectingWidget(bloc->connectionStream(), this);

    bloc->init();
    terms_->setText(bloc->terms());
    delegate_->setSearch(bloc->terms());
}

CallPage::~CallPage()
{
    rowsSub_.cancel();
    errorSub_.cancel();
}

CallHistoryRow CallPage::rowAt(int row) const
{
    if (row < 0 || row >= model_->rowCount()) return {};
    return CallHistoryRows::row(model_->rowAt(row), bloc->access(), this);
}

CallRowFacts CallPage::factsOf(const CallItem& item)
{
    return CallHistoryRows::facts(item);
}

QString CallPage::contactDisplayName(const CallItem& item)
{
    return CallHistoryRows::name(item);
}

void CallPage::onButton(int row, int buttonId, const QRect& globalRect)
{
    if (row < 0 || row >= model_->rowCount()) return;
    const CallItem item = model_->rowAt(row);
    switch (static_cast<CallRowButton>(buttonId)) {
    case CallRowButton::call: callBackDesktop(item); break;
    case CallRowButton::message: openConversation(item); break;
    case CallRowButton::history: openHistory(item); break;
    case CallRowButton::menu: openRowMenu(row, globalRect.bottomLeft()); break;
    case CallRowButton::play: showAudioPlayer(item); break;
    case CallRowButton::download: showAudioDownload(item); break;
    }
}

QMenu* CallPage::openRowMenu(int row, const QPoint& globalPos)
{
    if (row < 0 || row >= model_->rowCount()) return nullptr;
    const CallItem item = model_->rowAt(row);
    const QList<CallRowMenuEntry> entries = callRowMenu(factsOf(item), bloc->access());
    QPointer<CallPage> self(this);
    const QString id = item.call.xmlCdrUuid;
    return RowMenu::open(this, globalPos, CallHistoryViewParts::menuEntries(entries), [self, id](int chosen) {
        if (!self) return;
        // The row may have moved while the menu was open.
        for (int r = 0; r < self->model_->rowCount(); ++r) {
            if (self->model_->rowAt(r).call.xmlCdrUuid != id) continue;
            self->chooseMenuEntry(r, static_cast<CallRowMenuEntry>(chosen));
            return;
        }
    });
}

void CallPage::chooseMenuEntry(int row, CallRowMenuEntry entry)
{
    if (row < 0 || row >= model_->rowCount()) return;
    const CallItem item = model_->rowAt(row);
    switch (entry) {
    case CallRowMenuEntry::editContact:
    case CallRowMenuEntry::addContact: contactActionDesktop(item); break;
    case CallRowMenuEntry::message: openConversation(item); break;
    case CallRowMenuEntry::block: blockDesktop(item); break;
    case CallRowMenuEntry::unblock: unblockDesktop(item); break;
    case CallRowMenuEntry::history: openHistory(item); break;
    case CallRowMenuEntry::call: callBackDesktop(item); break;
    }
}

void CallPage::callAction(const QString& number, const std::optional<QString>& contactId,
                          const std::optional<QString>& contactName)
{
    bloc->callStarter().callAction(*pages_, number, contactId, contactName);
}

void CallPage::callBackDesktop(const CallItem& item)
{
    if (item.call.callBlock) return;
    const auto& contact = item.call.contact;
    callAction(CallBloC::getPhoneNumber(item), contact ? contact->contactUuid : std::nullopt,
               contact ? std::optional<QString>(contact->displayName()) : std::nullopt);
}

void CallPage::refreshIfIdle(std::function<void()> done)
{
    if (bloc->isLoading()) {
        if (done) done();
        return;
    }
    bloc->refreshCalls(std::move(done));
}

void CallPage::openHistory(const CallItem& item)
{
    CallHistoryRoutes::NumberHistory history;
    history.number = CallBloC::getPhoneNumber(item);
    history.contact = item.call.contact;
    history.blocked = item.call.callBlock.has_value();
    if (item.call.callBlock) history.callBlockUuid = item.call.callBlock->callBlockUuid;
    QWidget* page = CallHistoryRoutes::numberHistory(history);
    if (!page) return;
    QPointer<CallPage> self(this);
    NavigationUtils::push(this, page, [self](const QVariant& result) {
        if (self && result.toBool()) self->bloc->refreshCalls();
    });
}

void CallPage::openConversation(const CallItem& item)
{
    if (item.call.callBlock) return;
    CallHistoryRoutes::Conversation conversation;
    conversation.number = AppUtils::cleanPhoneNumber(CallBloC::getPhoneNumber(item));
    if (item.call.contact) {
        conversation.name = item.call.contact->displayName();
        conversation.contactUuid = item.call.contact->contactUuid;
    }
    CallHistoryRoutes::openConversation(this, conversation);
}

void CallPage::contactActionDesktop(const CallItem& item)
{
    QWidget* page = item.call.contact ? CallHistoryRoutes::updateContact(*item.call.contact)
                                      : CallHistoryRoutes::newContact(CallBloC::getPhoneNumber(item));
    if (!page) return;
    QPointer<CallPage> self(this);
    NavigationUtils::push(this, page, [self](const QVariant& result) {
        if (self && result.isValid() && !result.isNull()) self->bloc->refreshCalls();
    });
}

void CallPage::blockDesktop(const CallItem& item)
{
    const QString number = CallBloC::getPhoneNumber(item);
    QPointer<CallPage> self(this);
    BlockNumberWidget::show(this, [self, number](const QString& description) {
        if (!self) return;
        self->bloc->blockNumber(number, description, [](bool blocked) {
            if (blocked) AppToast::showToast(S().blockNumberNotification());
        });
    });
}

void CallPage::unblockDesktop(const CallItem& item)
{
    if (!item.call.callBlock || !item.call.callBlock->callBlockUuid) return;
    bloc->unblockNumber(*item.call.callBlock->callBlockUuid, [](bool unblocked) {
        if (unblocked) AppToast::showToast(S().unblockNumberNotification());
    });
}

void CallPage::showAudioPlayer(const CallItem& item)
{
    AudioPlayerWidget::showSheet(this, QStringLiteral("CALL"), item.call.xmlCdrUuid, std::max(0.0, item.call.duration));
}

void CallPage::showAudioDownload(const CallItem& item)
{
    AudioDownloadWidget::showSheet(this, QStringLiteral("CALL"), item.call.xmlCdrUuid);
}

void CallPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        toolbar_->setTitle(S().call());
        search_->setHint(S().callSearch());
        list_->viewport()->update();
    }
    QWidget::changeEvent(event);
}

void CallPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), DesktopUI::sectionBackground(this));
}
