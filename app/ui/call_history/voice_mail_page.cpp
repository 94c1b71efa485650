#include "ui/call_history/voice_mail_page.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/audio/audio_download_widget.h"
#include "ui/base/audio/audio_player_widget.h"
#include "ui/base/desktop/desktop_format.h"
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
#include "ui/call_start/call_start_pages_impl.h"
#include "ui/common/navigation/navigation_utils.h"
#include "utils/app_utils.h"
#include "access/access_manager.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

const StringsBase& S()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

void paintVoicemailEmpty(QPainter& p, const QRectF& box, const QWidget* context)
{
    CallHistoryRowDelegate::voicemailGlyph().paint(p, box, QuorvixColorsX::colors(context).primary);
}

}  // namespace

VoiceMailPage::VoiceMailPage(QWidget* parent)
    : QWidget(parent), StateWithBloC<VoiceMailBloC>("VoiceMailPageState"),
      pages_(std::make_unique<CallStartPagesImpl>(this))
{
    setObjectName(QStringLiteral("VoiceMailPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    model_ = new ListRowsModel<VoiceMailItem>([](const VoiceMailItem& item) { return contactDisplayName(item); }, this);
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
    auto* empty = new CallHistoryViewParts::EmptyState(paintVoicemailEmpty, QSize(80, 80),
                                                       [] { return S().notVoiceMails(); }, nullptr);
    frame_ = new PagedListFrame(search_, list_, empty, bloc->fullScreenLoadingStream(), bloc->isLoadingStream(), 70,
                                this);
    column->addWidget(frame_);

    connect(list_, &RowListView::rowClicked, this, [this](int row) { showAudioPlayer(model_->rowAt(row)); });
    connect(list_, &RowListView::buttonClicked, this, &VoiceMailPage::onButton);
    connect(list_, &RowListView::reachedEnd, this, [this] { bloc->scrolled(true); });

    rowsSub_ = bloc->callsStream().listen([this](const QList<VoiceMailItem>& rows) {
        model_->setRows(rows);
        frame_->setHasRows(!rows.isEmpty());
    });
    errorSub_ = bloc->errorMessageStream().listen([this](const std::optional<QString>& message) {
        if (message && !message->isEmpty()) showSnackBar(*message, this);
    });
    connecting_ = new ConnectingWidget(bloc->connectionStream(), this);

    bloc->init();
    terms_->setText(bloc->terms());
    delegate_->setSearch(bloc->terms());
}

VoiceMailPage::~VoiceMailPage()
{
    rowsSub_.cancel();
    errorSub_.cancel();
}

CallHistoryRow VoiceMailPage::rowAt(int row) const
{
    if (row < 0 || row >= model_->rowCount()) return {};
    return CallHistoryRows::row(model_->rowAt(row), bloc->access(), this);
}

CallRowFacts VoiceMailPage::factsOf(const VoiceMailItem& item)
{
    return CallHistoryRows::facts(item);
}

QString VoiceMailPage::contactDisplayName(const VoiceMailItem& item)
{
    return CallHistoryRows::name(item);
}

void VoiceMailPage::onButton(int row, int buttonId, const QRect& globalRect)
{
    if (row < 0 || row >= model_->rowCount()) return;
    const VoiceMailItem item = model_->rowAt(row);
    switch (static_cast<CallRowButton>(buttonId)) {
    case CallRowButton::call: callBackDesktop(item); break;
    case CallRowButton::message: openConversation(item); break;
    case CallRowButton::history: openNumberInfo(item); break;
    case CallRowButton::menu: openRowMenu(row, globalRect.bottomLeft()); break;
    case CallRowButton::play: showAudioPlayer(item); break;
    case CallRowButton::download: showAudioDownload(item); break;
    }
}

QMenu* VoiceMailPage::openRowMenu(int row, const QPoint& globalPos)
{
    if (row < 0 || row >= model_->rowCount()) return nullptr;
    const VoiceMailItem item = model_->rowAt(row);
    const QList<CallRowMenuEntry> entries = callRowMenu(factsOf(item), bloc->access());
    QPointer<VoiceMailPage> self(this);
    const QString id = item.voiceMail.voicemailMessageUuid;
    return RowMenu::open(this, globalPos, CallHistoryViewParts::menuEntries(entries), [self, id](int chosen) {
        if (!self) return;
        for (int r = 0; r < self->model_->rowCount(); ++r) {
            if (self->model_->rowAt(r).voiceMail.voicemailMessageUuid != id) continue;
            self->chooseMenuEntry(r, static_cast<CallRowMenuEntry>(chosen));
            return;
        }
    });
}

void VoiceMailPage::chooseMenuEntry(int row, CallRowMenuEntry entry)
{
    if (row < 0 || row >= model_->rowCount()) return;
    const VoiceMailItem item = model_->rowAt(row);
    switch (entry) {
    case CallRowMenuEntry::editContact:
    case CallRowMenuEntry::addContact: contactActionDesktop(item); break;
    case CallRowMenuEntry::message: openConversation(item); break;
    case CallRowMenuEntry::block: blockDesktop(item); break;
    case CallRowMenuEntry::unblock: unblockDesktop(item); break;
    case CallRowMenuEntry::history: openNumberInfo(item); break;
    case CallRowMenuEntry::call: callBackDesktop(item); break;
    }
}

void VoiceMailPage::callAction(const QString& number, const std::optional<QString>& contactId,
                               const std::optional<QString>& contactName)
{
    bloc->callStarter().callAction(*pages_, number, contactId, contactName);
}

void VoiceMailPage::callBackDesktop(const VoiceMailItem& item)
{
    if (item.voiceMail.callBlock) return;
    const auto& contact = item.voiceMail.contact;
    callAction(VoiceMailBloC::getPhoneNumber(item), contact ? contact->contactUuid : std::nullopt,
               contact ? std::optional<QString>(contact->displayName()) : std::nullopt);
}

void VoiceMailPage::refreshIfIdle(std::function<void()> done)
{
    if (bloc->isLoading()) {
        if (done) done();
        return;
    }
    bloc->refreshCalls(std::move(done));
}

void VoiceMailPage::openNumberInfo(const VoiceMailItem& item)
{
    CallHistoryRoutes::NumberHistory history;
    history.number = VoiceMailBloC::getPhoneNumber(item);
    history.blocked = item.voiceMail.callBlock.has_value();
    if (item.voiceMail.callBlock) history.callBlockUuid = item.voiceMail.callBlock->callBlockUuid;
    QWidget* page = CallHistoryRoutes::numberHistory(history);
    if (!page) return;
    QPointer<VoiceMailPage> self(this);
    NavigationUtils::push(this, page, [self](const QVariant& result) {
        if (self && result.toBool()) self->bloc->refreshCalls();
    });
}

void VoiceMailPage::openConversation(const VoiceMailItem& item)
{
    if (item.voiceMail.callBlock) return;
    CallHistoryRoutes::Conversation conversation;
    conversation.number = VoiceMailBloC::getPhoneNumber(item);
    if (item.voiceMail.contact) {
        conversation.name = item.voiceMail.contact->displayName();
        conversation.contactUuid = item.voiceMail.contact->contactUuid;
    }
    CallHistoryRoutes::openConversation(this, conversation);
}

void VoiceMailPage::contactActionDesktop(const VoiceMailItem& item)
{
    QWidget* page = item.voiceMail.contact ? CallHistoryRoutes::updateContact(*item.voiceMail.contact)
                                           : CallHistoryRoutes::newContact(VoiceMailBloC::getPhoneNumber(item));
    if (!page) return;
    QPointer<VoiceMailPage> self(this);
    NavigationUtils::push(this, page, [self](const QVariant& result) {
        if (self && result.isValid() && !result.isNull()) self->bloc->refreshCalls();
    });
}

void VoiceMailPage::blockDesktop(const VoiceMailItem& item)
{
    const QString number = VoiceMailBloC::getPhoneNumber(item);
    QPointer<VoiceMailPage> self(this);
    BlockNumberWidget::show(this, [self, number](const QString& description) {
        if (!self) return;
        self->bloc->blockNumber(number, description, [](bool blocked) {
            if (blocked) AppToast::showToast(S().blockNumberNotification());
        });
    });
}

void VoiceMailPage::unblockDesktop(const VoiceMailItem& item)
{
    if (!item.voiceMail.callBlock || !item.voiceMail.callBlock->callBlockUuid) return;
    bloc->unblockNumber(*item.voiceMail.callBlock->callBlockUuid, [](bool unblocked) {
        if (unblocked) AppToast::showToast(S().unblockNumberNotification());
    });
}

void VoiceMailPage::showAudioPlayer(const VoiceMailItem& item)
{
    AudioPlayerWidget::showSheet(this, QStringLiteral("VOICE"), item.voiceMail.voicemailMessageUuid,
                                 std::max(0.0, item.voiceMail.messageLength));
}

void VoiceMailPage::showAudioDownload(const VoiceMailItem& item)
{
    AudioDownloadWidget::showSheet(this, QStringLiteral("VOICE"), item.voiceMail.voicemailMessageUuid);
}

void VoiceMailPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        search_->setHint(S().callSearch());
        list_->viewport()->update();
    }
    QWidget::changeEvent(event);
}
