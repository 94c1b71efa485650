#include "ui/call_history/call_history_list_page.h"

#include "access/access_manager.h"
#include "res/strings/custom_localizations_delegate.h"
#include "ui/base/audio/audio_download_widget.h"
#include "ui/base/audio/audio_player_widget.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/list/connecting_widget.h"
#include "ui/base/list/filter_widget.h"
#include "ui/base/list_view/paged_list_frame.h"
#include "ui/base/list_view/row_list_view.h"
#include "ui/base/notices/app_toast.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/call_history/block_number_widget.h"
#include "ui/call_history/call_bloc.h"
#include "ui/call_history/call_history_routes.h"
#include "ui/call_history/call_history_rows.h"
#include "ui/call_history/call_history_view_parts.h"
#include "ui/call_history/voice_mail_bloc.h"
#include "ui/call_start/call_start_pages_impl.h"
#include "ui/common/navigation/navigation_utils.h"

#include <QEvent>
#include <QPointer>

#include <algorithm>

namespace {

const StringsBase& S()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

// What the row actions read of a row of either list.
const Call& entryOf(const CallItem& item)
{
    return item.call;
}

const VoiceMailModel& entryOf(const VoiceMailItem& item)
{
    return item.voiceMail;
}

// The row's own id; also the id of its recording.
const QString& idOf(const CallItem& item)
{
    return item.call.xmlCdrUuid;
}

const QString& idOf(const VoiceMailItem& item)
{
    return item.voiceMail.voicemailMessageUuid;
}

// The kind of recording the audio sheets fetch, and its length.
QString audioKindOf(const CallItem&)
{
    return QStringLiteral("CALL");
}

QString audioKindOf(const VoiceMailItem&)
{
    return QStringLiteral("VOICE");
}

double secondsOf(const CallItem& item)
{
    return item.call.duration;
}

double secondsOf(const VoiceMailItem& item)
{
    return item.voiceMail.messageLength;
}

}  // namespace

template <class Bloc, class Item>
CallHistoryListPage<Bloc, Item>::CallHistoryListPage(const char* stateName, QWidget* parent)
    : QWidget(parent), StateWithBloC<Bloc>(stateName), pages_(std::make_unique<CallStartPagesImpl>(this))
{
}

template <class Bloc, class Item>
CallHistoryListPage<Bloc, Item>::~CallHistoryListPage()
{
    rowsSub_.cancel();
    errorSub_.cancel();
}

template <class Bloc, class Item>
PagedListFrame* CallHistoryListPage<Bloc, Item>::makeListFrame(QWidget* emptyState, QWidget* frameParent)
{
    model_ = new ListRowsModel<Item>([](const Item& item) { return contactDisplayName(item); }, this);
    delegate_ = new CallHistoryRowDelegate([this](int row) { return rowAt(row); }, this);
    list_ = new RowListView();
    list_->setModel(model_);
    list_->setRowDelegate(delegate_);
    terms_ = new TextEditingController(this);
    search_ = new FilterWidget(
        terms_,
        [this] {
            this->bloc->search(terms_->text());
            delegate_->setSearch(this->bloc->terms());
        },
        S().callSearch(),
        [this] {
            return CallHistoryViewParts::futureOf([this](std::function<void()> done) { refreshIfIdle(done); });
        });
    frame_ = new PagedListFrame(search_, list_, emptyState, this->bloc->fullScreenLoadingStream(),
                                this->bloc->isLoadingStream(), 70, frameParent);
    frame_->followLoadFailure(this->bloc->loadFailureStream());
    return frame_;
}

template <class Bloc, class Item>
void CallHistoryListPage<Bloc, Item>::startList(std::function<void(const Item&)> rowClicked, bool loadNow)
{
    connect(list_, &RowListView::rowClicked, this,
            [this, rowClicked = std::move(rowClicked)](int row) { rowClicked(model_->rowAt(row)); });
    connect(list_, &RowListView::buttonClicked, this,
            [this](int row, int buttonId, const QRect& globalRect) { onButton(row, buttonId, globalRect); });
    connect(list_, &RowListView::reachedEnd, this, [this] { this->bloc->scrolled(true); });

    rowsSub_ = this->bloc->callsStream().listen([this](const QList<Item>& rows) {
        model_->setRows(rows);
        frame_->setHasRows(!rows.isEmpty());
        rowsShown(rows);
    });
    errorSub_ = this->bloc->errorMessageStream().listen([this](const std::optional<QString>& message) {
        if (message && !message->isEmpty()) showSnackBar(*message, this);
    });
    connecting_ = new ConnectingWidget(this->bloc->connectionStream(), this);
    if (loadNow) loadFirstPage();
}

template <class Bloc, class Item>
void CallHistoryListPage<Bloc, Item>::loadFirstPage()
{
    if (loadAsked_) return;
    loadAsked_ = true;
    this->bloc->init();
    terms_->setText(this->bloc->terms());
    delegate_->setSearch(this->bloc->terms());
}

template <class Bloc, class Item>
CallHistoryRow CallHistoryListPage<Bloc, Item>::rowAt(int row) const
{
    if (row < 0 || row >= model_->rowCount()) return {};
    return CallHistoryRows::row(model_->rowAt(row), this->bloc->access(), this);
}

template <class Bloc, class Item>
CallRowFacts CallHistoryListPage<Bloc, Item>::factsOf(const Item& item)
{
    return CallHistoryRows::facts(item);
}

template <class Bloc, class Item>
QString CallHistoryListPage<Bloc, Item>::contactDisplayName(const Item& item)
{
    return CallHistoryRows::name(item);
}

template <class Bloc, class Item>
void CallHistoryListPage<Bloc, Item>::onButton(int row, int buttonId, const QRect& globalRect)
{
    if (row < 0 || row >= model_->rowCount()) return;
    const Item item = model_->rowAt(row);
    switch (static_cast<CallRowButton>(buttonId)) {
    case CallRowButton::call: callBackDesktop(item); break;
    case CallRowButton::message: openConversation(item); break;
    case CallRowButton::history: openRowHistory(item); break;
    case CallRowButton::menu: openRowMenu(row, globalRect.bottomLeft()); break;
    case CallRowButton::play: showAudioPlayer(item); break;
    case CallRowButton::download: showAudioDownload(item); break;
    }
}

template <class Bloc, class Item>
QMenu* CallHistoryListPage<Bloc, Item>::openRowMenu(int row, const QPoint& globalPos)
{
    if (row < 0 || row >= model_->rowCount()) return nullptr;
    const Item item = model_->rowAt(row);
    const QList<CallRowMenuEntry> entries = callRowMenu(factsOf(item), this->bloc->access());
    QPointer<CallHistoryListPage> self(this);
    const QString id = idOf(item);
    return RowMenu::open(this, globalPos, CallHistoryViewParts::menuEntries(entries), [self, id](int chosen) {
        if (!self) return;
        // The row may have moved while the menu was open.
        for (int r = 0; r < self->model_->rowCount(); ++r) {
            if (idOf(self->model_->rowAt(r)) != id) continue;
            self->chooseMenuEntry(r, static_cast<CallRowMenuEntry>(chosen));
            return;
        }
    });
}

template <class Bloc, class Item>
void CallHistoryListPage<Bloc, Item>::chooseMenuEntry(int row, CallRowMenuEntry entry)
{
    if (row < 0 || row >= model_->rowCount()) return;
    const Item item = model_->rowAt(row);
    switch (entry) {
    case CallRowMenuEntry::editContact:
    case CallRowMenuEntry::addContact: contactActionDesktop(item); break;
    case CallRowMenuEntry::message: openConversation(item); break;
    case CallRowMenuEntry::block: blockDesktop(item); break;
    case CallRowMenuEntry::unblock: unblockDesktop(item); break;
    case CallRowMenuEntry::history: openRowHistory(item); break;
    case CallRowMenuEntry::call: callBackDesktop(item); break;
    }
}

template <class Bloc, class Item>
void CallHistoryListPage<Bloc, Item>::callAction(const QString& number, const std::optional<QString>& contactId,
                                                 const std::optional<QString>& contactName)
{
    this->bloc->callStarter().callAction(*pages_, number, contactId, contactName);
}

template <class Bloc, class Item>
void CallHistoryListPage<Bloc, Item>::callBackDesktop(const Item& item)
{
    if (entryOf(item).callBlock) return;
    const auto& contact = entryOf(item).contact;
    callAction(Bloc::getPhoneNumber(item), contact ? contact->contactUuid : std::nullopt,
               contact ? std::optional<QString>(contact->displayName()) : std::nullopt);
}

template <class Bloc, class Item>
void CallHistoryListPage<Bloc, Item>::refreshIfIdle(std::function<void()> done)
{
    if (this->bloc->isLoading()) {
        if (done) done();
        return;
    }
    this->bloc->refreshCalls(std::move(done));
}

template <class Bloc, class Item>
QString CallHistoryListPage<Bloc, Item>::conversationNumber(const Item& item) const
{
    return Bloc::getPhoneNumber(item);
}

template <class Bloc, class Item>
void CallHistoryListPage<Bloc, Item>::openConversation(const Item& item)
{
    if (entryOf(item).callBlock) return;
    CallHistoryRoutes::Conversation conversation;
    conversation.number = conversationNumber(item);
    if (entryOf(item).contact) {
        conversation.name = entryOf(item).contact->displayName();
        conversation.contactUuid = entryOf(item).contact->contactUuid;
    }
    CallHistoryRoutes::openConversation(this, conversation);
}

template <class Bloc, class Item>
void CallHistoryListPage<Bloc, Item>::contactActionDesktop(const Item& item)
{
    const auto& contact = entryOf(item).contact;
    QWidget* page = contact ? CallHistoryRoutes::updateContact(*contact)
                            : CallHistoryRoutes::newContact(Bloc::getPhoneNumber(item));
    if (!page) return;
    QPointer<CallHistoryListPage> self(this);
    NavigationUtils::push(this, page, [self](const QVariant& result) {
        if (self && result.isValid() && !result.isNull()) self->bloc->refreshCalls();
    });
}

template <class Bloc, class Item>
void CallHistoryListPage<Bloc, Item>::blockDesktop(const Item& item)
{
    const QString number = Bloc::getPhoneNumber(item);
    QPointer<CallHistoryListPage> self(this);
    BlockNumberWidget::show(this, [self, number](const QString& description) {
        if (!self) return;
        self->bloc->blockNumber(number, description, [](bool blocked) {
            if (blocked) AppToast::showToast(S().blockNumberNotification());
        });
    });
}

template <class Bloc, class Item>
void CallHistoryListPage<Bloc, Item>::unblockDesktop(const Item& item)
{
    const auto& callBlock = entryOf(item).callBlock;
    if (!callBlock || !callBlock->callBlockUuid) return;
    this->bloc->unblockNumber(*callBlock->callBlockUuid, [](bool unblocked) {
        if (unblocked) AppToast::showToast(S().unblockNumberNotification());
    });
}

template <class Bloc, class Item>
void CallHistoryListPage<Bloc, Item>::showAudioPlayer(const Item& item)
{
    AudioPlayerWidget::showSheet(this, audioKindOf(item), idOf(item), std::max(0.0, secondsOf(item)),
                                 contactDisplayName(item));
}

template <class Bloc, class Item>
void CallHistoryListPage<Bloc, Item>::showAudioDownload(const Item& item)
{
    AudioDownloadWidget::showSheet(this, audioKindOf(item), idOf(item));
}

template <class Bloc, class Item>
void CallHistoryListPage<Bloc, Item>::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        search_->setHint(S().callSearch());
        list_->viewport()->update();
    }
    QWidget::changeEvent(event);
}

template class CallHistoryListPage<CallBloC, CallItem>;
template class CallHistoryListPage<VoiceMailBloC, VoiceMailItem>;
