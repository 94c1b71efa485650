#include "ui/message/message_page.h"

#include "di/injector.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_content_card.h"
#include "ui/base/desktop/desktop_glyph.h"
#include "ui/base/desktop/desktop_pane_divider.h"
#include "ui/base/desktop/desktop_primary_action.h"
#include "ui/base/desktop/desktop_toolbar.h"
#include "ui/base/desktop/desktop_ui.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/list/connecting_widget.h"
#include "ui/base/list/filter_widget.h"
#include "ui/base/list_view/paged_list_frame.h"
#include "ui/base/list_view/row_list_view.h"
#include "ui/base/list_view/row_menu.h"
#include "ui/base/notices/app_toast.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/call_history/call_history_routes.h"
#include "ui/call_history/call_history_view_parts.h"
#include "ui/call_start/call_start_pages_impl.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/contacts/call_contacts_page.h"
#include "ui/message/avatar_photos.h"
#include "ui/message/message_campaign_strip.h"
#include "ui/message/message_delete_confirmation.h"
#include "ui/message/conversation/conversation_page.h"
#include "ui/message/message_detail_placeholder.h"
#include "ui/message/message_filter_bar.h"
#include "ui/message/message_thread_row_delegate.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const StringsBase& S()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

DesktopGlyph messagePlus()
{
    return DesktopGlyph::fromSvgElements(
        "<path d=\"M21 11.5V15a2 2 0 0 1-2 2H7l-4 4V5a2 2 0 0 1 2-2h8\"/><path d=\"M18 3v6M15 6h6\"/>");
}

// The empty list's picture: a large message outline in a tinted circle.
void paintMessagesEmpty(QPainter& p, const QRectF& box, const QWidget* view)
{
    const auto& c = QuorvixColorsX::colors(view);
    const qreal side = std::min(box.width(), box.height());
    const QRectF circle(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    QColor tint = c.primary;
    tint.setAlphaF(0.1);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawEllipse(circle);
    const qreal inner = side * 0.5;
    DesktopGlyph::message().paint(p, QRectF(box.center() - QPointF(inner / 2, inner / 2), QSizeF(inner, inner)),
                                  c.primary);
}

QString numberOf(const MessageThread& thread)
{
    return thread.externalPhoneNumber.value_or(QString());
}

std::optional<QString> nonEmpty(const QVariant& value)
{
    if (value.isNull() || !value.isValid()) return std::nullopt;
    return value.toString();
}

}  // namespace

MessagePage::MessagePage(QWidget* parent)
    : QWidget(parent), StateWithBloC<MessageBloC>("MessagePageState"), pages_(std::make_unique<CallStartPagesImpl>(this))
{
    setObjectName(QStringLiteral("MessagePage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    newMessage_ = new DesktopPrimaryAction(messagePlus(), S().newMessageAction(), [this] { newMessage(); });
    toolbar_ = new DesktopToolbar(S().messages(), {newMessage_}, WebMenuIcon::conversations, nullptr, this);
    column->addWidget(toolbar_);

    body_ = new QWidget();
    auto* panes = new QHBoxLayout(body_);
    panes->setContentsMargins(0, 0, 0, 0);
    panes->setSpacing(0);
    listPane_ = makeListPane();
    panes->addWidget(listPane_, 1);
    divider_ = new DesktopPaneDivider(body_);
    panes->addWidget(divider_);
    detailHost_ = new QWidget(body_);
    detailHost_->setObjectName(QStringLiteral("MessageDetailHost"));
    auto* detailColumn = new QVBoxLayout(detailHost_);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    detailColumn->setSpacing(0);
    detail_ = new MessageDetailPlaceholder(detailHost_);
    detailColumn->addWidget(detail_);
    panes->addWidget(detailHost_, 1);
    column->addWidget(new DesktopContentCard(body_, this), 1);
    body_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    applyWidth(body_->width());

    connecting_ = new ConnectingWidget(bloc->connectionStream(), body_);
    wire();
}

MessagePage::~MessagePage()
{
    rowsSub_.cancel();
    errorSub_.cancel();
    copiedSub_.cancel();
    campaignSub_.cancel();
    photosSub_.cancel();
}

QWidget* MessagePage::makeListPane()
{
    model_ = new ListRowsModel<MessageThreadItem>(
        [](const MessageThreadItem& item) { return MessageThreadRows::name(item.thread); }, this);
    delegate_ = new MessageThreadRowDelegate(
        [this](int row) {
            if (row < 0 || row >= model_->rowCount()) return MessageThreadRow();
            return MessageThreadRows::row(model_->rowAt(row).thread, list_);
        },
        this);
    list_ = new RowListView();
    list_->setModel(model_);
    list_->setRowDelegate(delegate_);
    // Profile photos arrive later; until then (and when they cannot be
    // loaded) the avatar shows the person icon.
    photos_ = Injector::currentOptional<AvatarPhotos>();
    if (photos_) {
        delegate_->setPhotoOf([this](const QString& address) {
            return photos_->photo(address, list_->viewport()->devicePixelRatioF());
        });
        photosSub_ = photos_->settled([this](const QString& address) { repaintPhoto(address); });
    }

    // The search column: the campaign strip over the search field and the
    // filter menu.
    auto* searchColumn = new QWidget();
    auto* searchLayout = new QVBoxLayout(searchColumn);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    searchLayout->setSpacing(0);
    campaign_ = new MessageCampaignStrip(searchColumn);
    searchLayout->addWidget(campaign_);
    auto* searchRow = new QHBoxLayout();
    searchRow->setContentsMargins(0, 0, 12, 0);
    searchRow->setSpacing(0);
    terms_ = new TextEditingController(this);
    search_ = new FilterWidget(terms_, [this] { searchTyped(); }, S().searchSenderHint(), [this] {
        return CallHistoryViewParts::futureOf([this](std::function<void()> done) { refreshIfIdle(std::move(done)); });
    });
    searchRow->addWidget(search_, 1);
    filterBar_ = new MessageFilterBar([this](MessageFilterType filter) { chooseFilter(filter); }, selectedFilter_);
    // Level with the search field (4 below the row's top).
    filterBar_->setContentsMargins(0, 4, 0, 0);
    searchRow->addWidget(filterBar_, 0, Qt::AlignTop);
    searchLayout->addLayout(searchRow);

    auto* empty = new CallHistoryViewParts::EmptyState(paintMessagesEmpty, QSize(180, 180),
                                                       [] { return S().noMessages(); },
                                                       [] { return S().noMessagesInfo(); });
    frame_ = new PagedListFrame(searchColumn, list_, empty, bloc->fullScreenLoadingStream(), bloc->isLoadingStream(),
                                70);
    frame_->followLoadFailure(bloc->loadFailureStream());
    return frame_;
}

void MessagePage::wire()
{
    connect(list_, &RowListView::rowClicked, this, [this](int row) { openRow(row); });
    connect(list_, &RowListView::buttonClicked, this, [this](int row, int buttonId, const QRect& globalRect) {
        if (buttonId == MessageThreadRowDelegate::kMenuButton) openRowMenu(row, globalRect.bottomLeft());
    });
    connect(list_, &RowListView::reachedEnd, this, [this] { bloc->scrolled(true); });
    rowsSub_ = bloc->messageConversationEntriesStream().listen(
        [this](const QList<MessageThreadItem>& rows) { showRows(rows); });
    errorSub_ = bloc->errorMessageStream().listen([this](const std::optional<QString>& message) {
        if (message && !message->isEmpty()) showSnackBar(*message, this);
    });
    campaignSub_ = bloc->campaignApprovalStream().listen(
        [this](const std::optional<QString>& status) { campaign_->setStatus(status); });

    // Opening: the first load, the previous search shown again, the
    // real-time reloads, the campaign's status.
    bloc->init();
    terms_->setText(bloc->searchTerm());
    delegate_->setSearch(bloc->searchTerm());
    bloc->initRTSubscriptions();
    bloc->checkCampaignApprovalStatus();
    // Opened for a new message asked for from outside (a quick action).
    if (bloc->quickActionActive()) {
        QTimer::singleShot(0, this, [self = QPointer<MessagePage>(this)] {
            if (self) self->newMessage();
        });
    }
    copiedSub_ = bloc->copiedStream().listen([](bool copied) {
        if (!copied) return;
        AppToast::Options options;
        options.toastLength = AppToast::Length::longLength;
        AppToast::showToast(S().copiedPhoneNumber(), options);
    });
}

void MessagePage::showRows(const QList<MessageThreadItem>& rows)
{
    model_->setRows(rows);
    frame_->setHasRows(!bloc->heldItems().isEmpty());
    // A deleted conversation leaves the pane with its row; the next one
    // (on a wide window) or the placeholder takes its place.
    if (deleting_ && rowOfId(deleting_) < 0) {
        if (selected_ && selected_->thread.id == deleting_) select(std::nullopt);
        deleting_.reset();
    }
    scheduleAfterLayout();
}

void MessagePage::repaintPhoto(const QString& address)
{
    QWidget* viewport = list_->viewport();
    const QModelIndex first = list_->indexAt(QPoint(0, 0));
    if (!first.isValid()) return;
    const QModelIndex last = list_->indexAt(QPoint(0, viewport->height() - 1));
    const int end = last.isValid() ? last.row() : model_->rowCount() - 1;
    for (int r = first.row(); r <= end; ++r) {
        if (model_->rowAt(r).thread.profilePhoto == address) viewport->update(list_->rowRect(r));
    }
}

void MessagePage::searchTyped()
{
    bloc->searchTyped(terms_->text());
    delegate_->setSearch(bloc->searchTerm());
    list_->viewport()->update();
}

void MessagePage::chooseFilter(MessageFilterType filter)
{
    switch (filter) {
    case MessageFilterType::all: bloc->selectAllAction(); break;
    case MessageFilterType::unread: bloc->selectUnreadOnlyAction(); break;
    case MessageFilterType::pinned: bloc->pinedMessageConversationEntries(); break;
    default: bloc->messageConversationEntriesByChannel(filter); break;
    }
    selectedFilter_ = filter;
    filterBar_->setSelected(filter);
}

void MessagePage::refreshIfIdle(std::function<void()> done)
{
    if (bloc->isLoading()) {
        if (done) done();
        return;
    }
    bloc->refreshMessageConversationEntries(false, std::move(done));
}

void MessagePage::applyWidth(int bodyWidth)
{
    const bool wide = bodyWidth >= kWideWidth;
    const bool changed = wide != wide_;
    wide_ = wide;
    if (wide) {
        listPane_->setFixedWidth(kListPaneWidth);
    } else {
        listPane_->setMinimumWidth(0);
        listPane_->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    divider_->setVisible(wide);
    detailHost_->setVisible(wide);
    // The selection stays while the body is narrow and shows again when it
    // is wide.
    delegate_->setSelectedId(wide && selected_ ? selected_->thread.id : std::nullopt);
    list_->viewport()->update();
    if (changed) showDetail();
    if (changed && wide) scheduleAfterLayout();
}

void MessagePage::select(const std::optional<MessageThreadItem>& item)
{
    selected_ = item;
    delegate_->setSelectedId(wide_ && item ? item->thread.id : std::nullopt);
    list_->viewport()->update();
    showDetail();
}

void MessagePage::showDetail()
{
    const std::optional<QString> id = selected_ ? selected_->thread.id : std::nullopt;
    // Only a pane in view holds a conversation: a hidden one would stay
    // subscribed and reloading for nothing. Its draft is kept meanwhile.
    const bool shown = wide_ && selected_;
    bloc->conversationShown(shown ? id : std::nullopt);
    if (shown && conversation_ && id && conversation_->arguments().thread && conversation_->arguments().thread->id == id)
        return;
    if (conversation_) {
        conversation_->controller().keepDraft();
        conversation_->hide();
        conversation_->deleteLater();
        conversation_ = nullptr;
    }
    if (!shown) {
        detail_->show();
        return;
    }
    // A new conversation screen for each selected thread.
    conversation_ = new ConversationPage(ConversationPage::Arguments::ofThread(selected_->thread, true), detailHost_);
    conversation_->setObjectName(QStringLiteral("conv_") + id.value_or(QString()));
    detail_->hide();
    detailHost_->layout()->addWidget(conversation_);
    conversation_->show();
}

void MessagePage::scheduleAfterLayout()
{
    if (afterLayoutQueued_) return;
    afterLayoutQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        afterLayoutQueued_ = false;
        afterLayout();
    });
}

void MessagePage::afterLayout()
{
    if (!isVisible() || model_->isEmpty()) return;
    if (wide_ && !selected_) select(model_->rowAt(0));
    // A list shorter than its view never reaches its end by scrolling.
    // (Measured from the rows: the view lays its rows out later.)
    const qint64 rowsHeight = qint64(model_->rowCount()) * delegate_->rowHeight();
    if (list_->isVisible() && rowsHeight <= list_->viewport()->height() && bloc->hasMorePages()) bloc->scrolled(true);
}

int MessagePage::rowOfId(const std::optional<QString>& id) const
{
    if (!id) return -1;
    for (int r = 0; r < model_->rowCount(); ++r)
        if (model_->rowAt(r).thread.id == id) return r;
    return -1;
}

void MessagePage::openRow(int row)
{
    if (row < 0 || row >= model_->rowCount()) return;
    MessageThreadItem item = model_->rowAt(row);
    if (auto updated = bloc->threadOpened(item)) {
        model_->replaceRow(row, *updated);
        item = *updated;
    }
    if (wide_) {
        select(item);
        bloc->refreshUnreadCount();
        return;
    }
    bloc->conversationShown(item.thread.id);
    pushConversation(new ConversationPage(ConversationPage::Arguments::ofThread(item.thread, false)));
}

void MessagePage::newMessage()
{
    QPointer<MessagePage> self(this);
    NavigationUtils::push(this, new CallContactsPage(true), [self](const QVariant& result) {
        const QVariantMap picked = result.toMap();
        if (!self || picked.isEmpty()) return;
        self->showConversation(picked.value(QStringLiteral("number")).toString(),
                               nonEmpty(picked.value(QStringLiteral("name"))),
                               nonEmpty(picked.value(QStringLiteral("id"))));
    });
}

void MessagePage::showConversation(const QString& number, const std::optional<QString>& name,
                                   const std::optional<QString>& contactId)
{
    // A picked recipient: the conversation is found or created on its first load.
    pushConversation(new ConversationPage(ConversationPage::Arguments::ofRecipient(number, name, contactId)));
}

void MessagePage::pushConversation(QWidget* page)
{
    // The conversation closes with whether it changed.
    QPointer<MessagePage> self(this);
    NavigationUtils::push(this, page, [self](const QVariant& changed) {
        if (!self) return;
        self->bloc->conversationShown(std::nullopt);
        if (changed.toBool()) self->bloc->refreshMessageConversationEntries();
        self->bloc->refreshUnreadCount();
    });
}

QMenu* MessagePage::openRowMenu(int row, const QPoint& globalPos)
{
    if (row < 0 || row >= model_->rowCount()) return nullptr;
    const MessageThreadItem item = model_->rowAt(row);
    const QList<MessageThreadMenuEntry> entries = MessageThreadRows::menu(item.thread, bloc->access());
    QPointer<MessagePage> self(this);
    const std::optional<QString> id = item.thread.id;
    return RowMenu::open(this, globalPos, MessageThreadRows::menuEntries(entries), [self, id, row](int chosen) {
        if (!self) return;
        // The row may have moved while the menu was open.
        const int now = id ? self->rowOfId(id) : row;
        if (now >= 0) self->chooseMenuEntry(now, static_cast<MessageThreadMenuEntry>(chosen));
    });
}

void MessagePage::chooseMenuEntry(int row, MessageThreadMenuEntry entry)
{
    if (row < 0 || row >= model_->rowCount()) return;
    const MessageThreadItem item = model_->rowAt(row);
    switch (entry) {
    case MessageThreadMenuEntry::markUnread: bloc->markAsLocalUnread(item); break;
    case MessageThreadMenuEntry::pin:
    case MessageThreadMenuEntry::unpin: bloc->pinUnpinAction(item); break;
    case MessageThreadMenuEntry::call: bloc->callAction(*pages_, numberOf(item.thread)); break;
    case MessageThreadMenuEntry::viewInfo: {
        CallHistoryRoutes::NumberHistory history;
        history.number = numberOf(item.thread);
        if (QWidget* page = CallHistoryRoutes::numberHistory(history)) NavigationUtils::push(this, page);
        break;
    }
    case MessageThreadMenuEntry::copyNumber: bloc->copyNumber(item); break;
    case MessageThreadMenuEntry::delete_: confirmDelete(item); break;
    }
}

void MessagePage::confirmDelete(const MessageThreadItem& item)
{
    QPointer<MessagePage> self(this);
    const MessageThread thread = item.thread;
    MessageDeleteConfirmation::show(this, thread.externalName.value_or(QString()), [self, thread] {
        if (!self) return;
        self->deleting_ = thread.id;
        self->bloc->deleteThread(thread);
    });
}

bool MessagePage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == body_) applyWidth(body_->width());
        else if (watched == list_->viewport()) scheduleAfterLayout();
    }
    return QWidget::eventFilter(watched, event);
}

void MessagePage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        toolbar_->setTitle(S().messages());
        newMessage_->setLabel(S().newMessageAction());
        search_->setHint(S().searchSenderHint());
        list_->viewport()->update();
    }
    QWidget::changeEvent(event);
}

void MessagePage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), DesktopUI::sectionBackground(this));
}
