/*
 * Shows one conversation: a header, the message list, and a composer that floats over the list's
 * lower end. The constructor gives the bloc its arguments, builds the widgets, subscribes to the
 * bloc's streams, restores the draft and only then starts loading messages. User actions go from
 * the widgets through guarded lambdas into the bloc, and results come back through the streams to
 * the list, the composer and the header. showHeader() redraws the header from the arguments and
 * the deleting state, while placeOverlays() positions the layers that no layout manages.
 */
#include "ui/message/conversation/conversation_page.h"

#include "access/access_manager.h"
#include "di/injector.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "sip/desktop/desktop_incoming_call_notifier.h"
#include "ui/base/desktop/desktop_toolbar_button.h"
#include "ui/base/kit_font.h"
#include "ui/base/list/circular_progress.h"
#include "ui/base/list/connecting_widget.h"
#include "ui/base/notices/app_toast.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/base/notices/snack_bar_view.h"
#include "ui/base/text/tx_text.h"
#include "ui/call_history/call_history_routes.h"
#include "ui/call_start/call_start_pages_impl.h"
#include "ui/common/header_avatar.h"
#include "ui/common/header_name_lines.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/message/avatar_photos.h"
#include "ui/message/conversation/conversation_choice_dialog.h"
#include "ui/message/conversation/conversation_composer.h"
#include "ui/message/conversation/conversation_glyphs.h"
#include "ui/message/conversation/entity_actions.h"
#include "ui/message/conversation/file_carousel.h"
#include "ui/message/conversation/message_list_view.h"
#include "ui/message/conversation/message_selection_overlay.h"
#include "ui/message/message_template/message_template_page.h"
#include "ui/message/message_thread_rows.h"
#include "utils/app_utils.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The pointer is read afresh at each call, not cached, so a text asked for later comes from
// whatever stringsBase points to then. It must be set before the page is built.
const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

constexpr int kHeaderHeight = 56;
// Between the newest row and the composer.
constexpr int kComposerClearance = 12;

// The 0.8-px bar over the list while a page of messages loads.
class ThinProgress : public QWidget {
public:
    explicit ThinProgress(QWidget* parent) : QWidget(parent)
    {
        // Widget heights are whole pixels, so 1 is the thinnest the bar can be.
        setFixedHeight(1);
        // The bar shares a grid cell with the list, so clicks on it must go through to what lies
        // below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        timer_.setInterval(30);
        connect(&timer_, &QTimer::timeout, this, [this] {
            // Steps of 2 every 30 ms wrap after 50 ticks, so one sweep takes about 1.5 seconds.
            phase_ = (phase_ + 2) % 100;
            update();
        });
    }
    void setRunning(bool running)
    {
        // The timer runs only while the bar is wanted, so an idle page is not repainted for it.
        // The phase is kept, so the next run goes on from where the last one stopped.
        setVisible(running);
        if (running) timer_.start();
        else timer_.stop();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QColor track = QuorvixColorsX::colors(this).primary;
        track.setAlphaF(0.25);
        p.fillRect(rect(), track);
        const int w = width() / 3;
        // The block is a third of the width and enters from beyond the left edge. With a width of
        // 300 it is 100 wide: x is -100 at phase 0, 100 at phase 50 and 292 at phase 98, almost
        // out on the right.
        p.fillRect(QRect((width() + w) * phase_ / 100 - w, 0, w, height()), QuorvixColorsX::colors(this).primary);
    }

private:
    QTimer timer_;
    int phase_ = 0;
};

// The 30-px circle that scrolls back to the newest message.
class JumpButton : public QWidget {
public:
    JumpButton(std::function<void()> press, QWidget* parent) : QWidget(parent), press_(std::move(press))
    {
        setObjectName(QStringLiteral("ConversationJumpButton"));
        setFixedSize(30, 30);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QuorvixColorsX::colors(this).primary);
        p.drawEllipse(rect());
        // The 20-px glyph is centred across the 30-px circle (5 px on each side) and sits 1 px
        // below the middle.
        ConversationGlyphs::chevronDown().paint(p, QRectF(5, 6, 20, 20), Qt::white);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Calling an empty std::function throws, hence the check of press_.
        if (event->button() == Qt::LeftButton && press_) press_();
    }

private:
    std::function<void()> press_;
};

// The layer over the whole screen while a message is deleted.
class FullScreenLoading : public QWidget {
public:
    explicit FullScreenLoading(QWidget* parent) : QWidget(parent)
    {
        auto* column = new QVBoxLayout(this);
        column->addWidget(new CircularProgress(36, 3, [this] { return QuorvixColorsX::colors(this).primary; }, this),
                          0, Qt::AlignCenter);
        // No layout of the page holds this layer: it starts hidden, and the page sets its geometry
        // when showing it.
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // At 70 percent opacity the conversation stays faintly visible behind the spinner.
        QColor veil = QuorvixColorsX::colors(this).barBackground;
        veil.setAlphaF(0.7);
        p.fillRect(rect(), veil);
    }
    // An ignored mouse press would travel on to the parent page; accepting it ends it here.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
};

// Paints the chat background around the list (the composer's transparent
// parts stand over it).
class MessageArea : public QWidget {
public:
    explicit MessageArea(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QuorvixColorsX::colors(this).chatBackground);
    }
};

}  // namespace

ConversationPage::Arguments ConversationPage::Arguments::ofThread(const MessageThread& thread, bool embedded)
{
    Arguments args;
    args.phoneNumber = thread.externalPhoneNumber.value_or(QString());
    args.conversationUuid = thread.id.value_or(QString());
    // A thread brings no contact id. The field then holds an empty string, which is not the same
    // as the unset value startingWith() can leave.
    args.id = QString();
    args.thread = thread;
    args.embedded = embedded;
    return args;
}

ConversationPage::Arguments ConversationPage::Arguments::ofRecipient(const QString& number,
                                                                     const std::optional<QString>& name,
                                                                     const std::optional<QString>& contactId)
{
    Arguments args;
    args.phoneNumber = number;
    args.name = name.value_or(QString());
    args.id = contactId.value_or(QString());
    return args;
}

ConversationPage::Arguments ConversationPage::Arguments::startingWith(const QString& number,
                                                                      const std::optional<QString>& name,
                                                                      const std::optional<QString>& contactId)
{
    // ofRecipient() turns a missing contact id into an empty string; the id is assigned again
    // below to bring the unset value back.
    Arguments args = ofRecipient(number, name, contactId);
    // With this flag the constructor loads messages only once a default destination is found, and
    // the channel options are computed for a new conversation.
    args.startNew = true;
    // No contact id when none is known.
    args.id = contactId;
    return args;
}

ConversationPage::Arguments ConversationPage::Arguments::ofNotification(const std::optional<QString>& name,
                                                                        const QString& number,
                                                                        const QString& conversationUuid,
                                                                        const std::optional<MessageThread>& thread)
{
    Arguments args;
    args.name = name.value_or(QString());
    args.id = QString();
    args.phoneNumber = number;
    args.conversationUuid = conversationUuid;
    args.thread = thread;
    // Makes closeScreen() leave through popGlobal() instead of NavigationUtils::pop().
    args.openedGlobally = true;
    return args;
}

ConversationPage::ConversationPage(Arguments arguments, QWidget* parent)
    : QWidget(parent),
      StateWithBloC<ConversationBloC>("ConversationPage"),
      args_(std::move(arguments)),
      pages_(std::make_unique<CallStartPagesImpl>(this))
{
    setObjectName(QStringLiteral("ConversationPage"));
    // Starts as the name given and then follows newContactNameStream(), while args_.name stays as
    // it was.
    contactName_ = args_.name;

    // Opening, step 1: what the controller works on.
    bloc->setConversationUuid(args_.conversationUuid);
    bloc->setExternalName(args_.name);
    bloc->setExternalPhoneNumber(args_.phoneNumber);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    buildHeader();
    outer->addWidget(header_);

    area_ = new MessageArea(this);
    // The list, the loading bar and the bottom column all go into cell 0,0, so they overlap. A
    // growing composer therefore does not shrink the list; eventFilter() reserves room below the
    // newest row instead.
    auto* grid = new QGridLayout(area_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    list_ = new MessageListView(area_);
    grid->addWidget(list_, 0, 0);
    auto* progress = new ThinProgress(area_);
    progress_ = progress;
    progress->setRunning(false);
    grid->addWidget(progress_, 0, 0, Qt::AlignTop);
    bottom_ = new QWidget(area_);
    bottom_->setObjectName(QStringLiteral("ConversationBottom"));
    auto* bottomColumn = new QVBoxLayout(bottom_);
    bottomColumn->setContentsMargins(0, 0, 0, 0);
    bottomColumn->setSpacing(0);
    // The callbacks hold the page through a QPointer, which turns null once the page is destroyed,
    // so a late call does nothing.
    QPointer<ConversationPage> self(this);
    composer_ = new ConversationComposer(
        {[self] {
             if (self) self->openChannelDialog();
         },
         [self] {
             if (self) self->attach();
         },
         [self] {
             if (self) self->send();
         },
         [self] {
             if (!self) return;
             self->bloc->setDraftText(self->composerText());
             self->updateSendEnabled();
         }},
        bottom_);
    bottomColumn->addWidget(composer_);
    // The files picked for the next message, under the composer; absent
    // while none is pending.
    attachments_ = new FileCarousel(
        {},
        [self](const FileSelectedModel& file) {
            if (self) self->bloc->removeAttach(file);
        },
        bottom_);
    attachments_->setObjectName(QStringLiteral("ConversationAttachments"));
    attachments_->hide();
    bottomColumn->addWidget(attachments_);
    // Aligned to the bottom edge, the column keeps its own height and grows upwards over the list.
    grid->addWidget(bottom_, 0, 0, Qt::AlignBottom);
    // One filter on the column catches both a growing text field and the attachments being shown
    // or hidden.
    bottom_->installEventFilter(this);
    jump_ = new JumpButton(
        [self] {
            if (self) self->jumpToNewest();
        },
        area_);
    jump_->hide();
    // Where this screen's snackbars stand: over the messages, above the
    // composer, which stays uncovered.
    notices_ = new QWidget(area_);
    notices_->setObjectName(QStringLiteral("ConversationNotices"));
    notices_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Lowered behind its siblings, the widget does not cover the list itself; placeOverlays()
    // gives it its rectangle.
    notices_->lower();
    SnackBarView::markNoticeArea(notices_);
    outer->addWidget(area_, 1);

    list_->setOnScrolled([self](int offset) {
        if (self) self->scrolled(offset);
    });
    // Reaching the oldest row makes the same call as the first load, which then brings further
    // messages.
    list_->setOnOldestReached([self] {
        if (self) self->bloc->getConversationMessages();
    });
    list_->setOnSelect([self](const MessageItem& item) {
        if (self) self->select(item);
    });
    list_->setOnLink([self](const QString& address) {
        if (self) self->openLink(address);
    });
    // A number in a message can be texted only with the texting role.
    EntityActions::NumberAction messageNumber;
    // The role is read once, while the page is built; without it messageNumber stays empty, and an
    // open page does not notice a later change of role.
    if (bloc->access().hasTextingAccess()) {
        messageNumber = [self](const QString& number) {
            if (self) self->messageNumber(number);
        };
    }
    // A number found inside a message is called without a contact id or name, unlike callNumber(),
    // which passes the ones this page was opened with.
    entityActions_ = std::make_unique<EntityActions>(
        this,
        [self](const QString& number) {
            if (self) self->bloc->callAction(*self->pages_, number, std::nullopt, QString());
        },
        std::move(messageNumber), args_.phoneNumber);
    list_->setOnEntity([self](const ParsedTextSpan& span) {
        if (self) self->entityActions_->showEntityActions(span.type, span.text);
    });

    // area_ owns the widget as its Qt parent and deletes it, so no pointer is kept.
    new ConnectingWidget(bloc->connectionStream(), area_);
    // A child of the page and not of area_, so that it can cover the header as well. Retrying
    // needs a message id, so a message without one is left alone.
    overlay_ = new MessageSelectionOverlay(
        {[](const QString& text) {
             if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
         },
         [] {
             AppToast::Options options;
             options.gravity = ToastView::Gravity::bottom;
             AppToast::showToast(strings().noTextToCopy(), options);
         },
         [self](const Message& message) {
             if (self) self->bloc->deleteMessage(message);
         },
         [self] {
             if (self) self->list_->setSelectable(true);
         },
         [self](const Message& message) {
             if (self && message.id) self->bloc->retrySend(*message.id);
         }},
        bloc->access().canRemoveTexting(), this);
    loadingLayer_ = new FullScreenLoading(this);

    // The header and the channel are filled from the arguments alone, before the bloc has
    // delivered anything.
    showHeader();
    showChannel();

    // Opening, steps 2 to 9.
    bloc->loadDefaultDestination();
    bloc->checkCampaignApprovalStatus();
    bloc->checkProviderAuthStatus();
    // Without a thread there are no known providers, and an empty list is passed.
    bloc->checkProviderTimeOut(args_.thread ? args_.thread->availableProviders : QStringList());
    bloc->findQuorvixContact(args_.phoneNumber);
    if (DesktopIncomingCallNotifier* notifier = DesktopIncomingCallNotifier::instance()) {
        // The thread's own id goes first and the id from the arguments is the fallback. The
        // notifications of this conversation are cancelled because it is now on screen.
        const QString key = args_.thread && args_.thread->id ? *args_.thread->id : args_.conversationUuid;
        notifier->cancelMessages(args_.phoneNumber, key);
    }
    // The lambda uses nothing of the page, so it needs no guard. A false value is not an event to
    // report.
    copiedSub_ = bloc->copiedPhoneNumber().listen([](const bool& copied) {
        if (!copied) return;
        AppToast::Options options;
        options.gravity = ToastView::Gravity::bottom;
        AppToast::showToast(strings().copiedPhoneNumber(), options);
    });
    // attached_ has to be replaced before updateSendEnabled() runs, because that method reads it:
    // removing the last file from an empty composer must disable sending.
    attachmentsSub_ = bloc->attachedFilesStream().listen([self](const QList<FileSelectedModel>& files) {
        if (!self) return;
        self->attached_ = files;
        self->attachments_->setFiles(files);
        self->attachments_->setVisible(!files.isEmpty());
        self->updateSendEnabled();
    });
    // An unset or empty message shows nothing; others appear in the notice area, above the
    // composer.
    errorsSub_ = bloc->errorMessageStream().listen([self](const std::optional<QString>& message) {
        if (self && message && !message->isEmpty()) showSnackBar(*message, self->notices_);
    });
    itemsSub_ = bloc->listMessageStream().listen([self](const QList<MessageItem>& items) {
        if (self) self->list_->setItems(items);
    });
    paginationSub_ = bloc->paginationLoadingStream().listen([self](const bool& loading) {
        if (self) static_cast<ThinProgress*>(self->progress_)->setRunning(loading);
    });
    fullScreenSub_ = bloc->fullScreenLoadingStream().listen([self](const bool& loading) {
        if (self) self->showFullScreenLoading(loading);
    });
    loadingSub_ = bloc->isLoadingStream().listen([self](const bool& loading) {
        if (self) self->composer_->setSending(loading);
    });
    contactNameSub_ = bloc->newContactNameStream().listen([self](const QString& name) {
        if (!self) return;
        self->contactName_ = name;
        self->showHeader();
    });
    // The value is ignored: an event of either kind shows the toast.
    endSub_ = bloc->endOfConversationStream().listen([](const bool&) {
        AppToast::Options options;
        options.gravity = ToastView::Gravity::top;
        options.backgroundColor = QColor(0x009FE3);
        options.textColor = QColor(Qt::white);
        AppToast::showToast(strings().endOfConversation(), options);
    });
    // Runs after the listeners above are attached, so what it brings finds them in place.
    bloc->initRTSubscriptions();
    // What was typed and picked here before, and not sent.
    if (const QString draft = bloc->restoreDraft(); !draft.isEmpty()) setComposerText(draft);

    // A load can finish after the page is gone. Its callbacks hold the bloc weakly, so they
    // neither keep it alive nor touch it once it is deleted.
    std::weak_ptr<ConversationBloC> weak = bloc;
    // getConversationMessages() runs from the callback of loadFromCache(), so the cache is read
    // first and the two loads do not overlap here.
    const auto loadMessages = [weak] {
        if (auto b = weak.lock()) {
            b->loadFromCache([weak] {
                if (auto again = weak.lock()) again->getConversationMessages();
            });
        }
    };
    // A new conversation waits for its destination; when none is found, no messages are loaded. In
    // the other case loading starts at once.
    if (args_.startNew) {
        bloc->loadDefaultDestination([loadMessages](std::optional<Destination> destination) {
            if (destination) loadMessages();
        });
    } else {
        loadMessages();
    }
}

ConversationPage::~ConversationPage()
{
    // The QPointer guards turn null only in the base class destructor, after this class's own
    // members are gone. Cancelling here keeps a stream event from reaching the page in between.
    copiedSub_.cancel();
    attachmentsSub_.cancel();
    errorsSub_.cancel();
    itemsSub_.cancel();
    paginationSub_.cancel();
    fullScreenSub_.cancel();
    loadingSub_.cancel();
    contactNameSub_.cancel();
    endSub_.cancel();
}

// ---- the header ------------------------------------------------------------------

void ConversationPage::buildHeader()
{
    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("ConversationHeader"));
    header_->setFixedHeight(kHeaderHeight);
    auto* bar = new QHBoxLayout(header_);
    bar->setContentsMargins(16, 0, 10, 0);
    bar->setSpacing(0);
    // The helper creates the avatar and both text lines inside the bar; the page keeps the
    // pointers so that showHeader() can fill them.
    const HeaderNameLines lines = HeaderNameLines::addTo(bar, header_);
    avatar_ = lines.avatar;
    title_ = lines.title;
    number_ = lines.number;
    // Both lines in the middle of the bar.
    lines.column->insertStretch(0, 1);
    lines.column->addStretch(1);
    QPointer<ConversationPage> self(this);
    call_ = new DesktopToolbarButton(DesktopGlyph::call(), strings().actionCall(), [self] {
        if (self) self->callNumber();
    }, header_);
    call_->setObjectName(QStringLiteral("ConversationCall"));
    bar->addWidget(call_);
    more_ = new DesktopToolbarButton(ConversationGlyphs::moreVertical(), QString(), [self] {
        if (self) self->openMoreDialog();
    }, header_);
    more_->setObjectName(QStringLiteral("ConversationMore"));
    bar->addWidget(more_);
    // An embedded page gets no close button, and closeEvent() likewise lets it go without the
    // closing step.
    if (!args_.embedded) {
        bar->addSpacing(4);
        close_ = new DesktopToolbarButton(DesktopGlyph::close(), strings().close(), [self] {
            if (self) self->closeScreen();
        }, header_);
        close_->setObjectName(QStringLiteral("ConversationClose"));
        bar->addWidget(close_);
    }
}

QString ConversationPage::headerTitle() const
{
    return title_->text();
}

QString ConversationPage::nameLine() const
{
    // The thread's name, else the name it was opened with, else the number.
    const QString external = args_.thread ? args_.thread->externalName.value_or(QString()).trimmed() : QString();
    // The thread's name is trimmed before the test, so a name of blanks counts as none: with the
    // thread name "  " and the opening name "Ann" the line is "Ann".
    if (!external.isEmpty()) return external;
    // The opening name is tested trimmed but returned as it was given.
    if (!args_.name.trimmed().isEmpty()) return args_.name;
    return AppUtils::showPhoneNumberInFormat(args_.phoneNumber);
}

void ConversationPage::showHeader()
{
    const QString formatted = AppUtils::showPhoneNumberInFormat(args_.phoneNumber);
    HeaderAvatar* avatar = avatar_;
    // This branch uses contactName_, which may be newer than args_.name, and returns early, so the
    // rest of the method must show again what is hidden here.
    if (deleting_) {
        // The updating header: the name (or the number) alone.
        title_->setText(contactName_.isEmpty() ? formatted : AppUtils::trunkString(contactName_, 20, 17));
        number_->setText(formatted);
        number_->setVisible(!args_.name.isEmpty());
        avatar_->hide();
        call_->hide();
        more_->hide();
        return;
    }
    // Brings back the avatar hidden by the deleting header; the call and more buttons follow at
    // the end.
    avatar_->show();
    const QString external = args_.thread ? args_.thread->externalName.value_or(QString()).trimmed() : QString();
    const QString title = nameLine();
    title_->setText(title);
    number_->setText(formatted);
    // A title that is the number itself is not repeated below it.
    number_->setVisible(title != formatted);
    const QString photo = args_.thread ? args_.thread->profilePhoto.value_or(QString()) : QString();
    QString initials;
    // Initials are made only from a real name of the thread. One that looks like a phone number
    // gives none, and the avatar gets an empty string.
    if (!external.isEmpty() && !AppUtils::isPossiblePhoneNumber(external)) initials = MessageThreadRows::initials(external);
    avatar->set(photo, initials);
    // Visibility follows the access right each time the header is drawn, so a user without call
    // access does not get the button back after a deletion.
    call_->setVisible(bloc->access().hasCallAccess());
    more_->show();
}

void ConversationPage::showFullScreenLoading(bool loading)
{
    // Must be set before showHeader(), which chooses between its two forms by this flag.
    deleting_ = loading;
    loadingLayer_->setVisible(loading);
    // placeOverlays() skips a hidden layer, so its size may be stale from before the last resize.
    // raise() puts it above siblings such as the selection overlay.
    if (loading) {
        loadingLayer_->setGeometry(rect());
        loadingLayer_->raise();
    }
    showHeader();
}

void ConversationPage::callNumber()
{
    bloc->callAction(*pages_, args_.phoneNumber, args_.id, args_.name);
}

void ConversationPage::openMoreDialog()
{
    const std::optional<BaseContact>& contact = bloc->contact();
    // openContactForm() repeats this test when the row is chosen, so the form goes by the contact
    // known at that moment.
    const bool business = contact && contact->contact();
    QList<ConversationChoiceDialog::Row> rows;
    // The row ids are matched as strings in the callback below: a new row needs a branch there, or
    // choosing it does nothing.
    rows.append({QStringLiteral("contact"), business ? strings().editContact() : strings().addContactsAction(),
                 business ? DesktopGlyph::edit() : ConversationGlyphs::personAdd(), std::nullopt, false});
    rows.append({QStringLiteral("template"), strings().useTemplateAction(), ConversationGlyphs::file(), std::nullopt, false});
    rows.append({QStringLiteral("copy"), strings().copyPhoneNumberAction(), ConversationGlyphs::copy(), std::nullopt, false});
    QPointer<ConversationPage> self(this);
    ConversationChoiceDialog::open(this, nameLine(), rows, [self](const QString& id) {
        if (!self) return;
        if (id == QLatin1String("contact")) self->openContactForm();
        else if (id == QLatin1String("template")) self->openTemplates();
        else if (id == QLatin1String("copy")) self->bloc->copyNumber(self->args_.phoneNumber);
    });
}

void ConversationPage::openContactForm()
{
    QPointer<ConversationPage> self(this);
    // A form left without a saved contact gives a result that does not convert, and the name stays
    // as it is.
    auto saved = [self](const QVariant& result) {
        if (!self || !result.canConvert<QuorvixContact>()) return;
        self->bloc->refreshContactName(result.value<QuorvixContact>().displayName());
    };
    const std::optional<BaseContact>& contact = bloc->contact();
    if (contact && contact->contact()) {
        NavigationUtils::push(this, CallHistoryRoutes::updateContact(*contact->contact()), saved);
        return;
    }
    NavigationUtils::push(this, CallHistoryRoutes::newContact(args_.phoneNumber), saved);
}

void ConversationPage::openTemplates()
{
    // The chosen template replaces the whole text of the composer; it is not inserted at the
    // cursor.
    QPointer<ConversationPage> self(this);
    // The picker gives only templates within the length limit.
    NavigationUtils::push(this, new MessageTemplatePage(), [self](const QVariant& result) {
        if (!self || !result.canConvert<MessageTemplateModel>()) return;
        self->setComposerText(result.value<MessageTemplateModel>().messageText);
    });
}

// ---- the channel -----------------------------------------------------------------

QList<ConversationChannels::Option> ConversationPage::channelOptions() const
{
    return ConversationChannels::options(args_.thread, args_.startNew);
}

void ConversationPage::showChannel()
{
    const QList<ConversationChannels::Option> options = channelOptions();
    // The default applies only while no channel is set, so a channel the user has chosen survives
    // later calls.
    if (channelKey_.isEmpty()) channelKey_ = ConversationChannels::defaultKey(args_.thread, options);
    // The selector offers a choice from two options up, which matches the early return in
    // openChannelDialog().
    composer_->channel()->setShown(ConversationChannels::shown(options, channelKey_), options.size() > 1);
}

void ConversationPage::chooseChannel(const QString& key)
{
    channelKey_ = key;
    showChannel();
}

void ConversationPage::openChannelDialog()
{
    const QList<ConversationChannels::Option> options = channelOptions();
    // With one option or none there is nothing to choose, and no dialog opens.
    if (options.size() < 2) return;
    QList<ConversationChoiceDialog::Row> rows;
    for (const ConversationChannels::Option& option : options)
        rows.append({option.key, option.label, DesktopGlyph(), option.icon, option.key == channelKey_});
    QPointer<ConversationPage> self(this);
    ConversationChoiceDialog::open(this, strings().selectChannel(), rows, [self](const QString& key) {
        if (self) self->chooseChannel(key);
    });
}

// ---- the composer ------------------------------------------------------------------

QString ConversationPage::composerText() const
{
    return composer_->field()->toPlainText();
}

void ConversationPage::setComposerText(const QString& text)
{
    composer_->field()->setPlainText(text);
}

void ConversationPage::updateSendEnabled()
{
    // Text or an attachment left: something to send.
    const bool enabled = !composerText().isEmpty() || !attached_.isEmpty();
    // The last state is remembered, so the composer is told only about a change and not on each
    // key typed.
    if (enabled == sendEnabled_) return;
    sendEnabled_ = enabled;
    composer_->setSendEnabled(enabled);
}

void ConversationPage::send()
{
    // Nothing reaches the bloc while both the text and the attachments are empty.
    if (!sendEnabled_) return;
    // The composer is cleared once the message is shown (a message its
    // channel refuses is shown too, failed, saying why); a send with nowhere
    // to go keeps the text (the reason is said).
    if (bloc->sendNewSms(channelKey_, args_.id, composerText())) composer_->field()->clear();
}

void ConversationPage::attach()
{
    // window() is the top-level widget, which for an embedded page is not the page itself.
    bloc->pickFile(window());
}

// ---- the list ----------------------------------------------------------------------

void ConversationPage::scrolled(int offset)
{
    // The comparison is strict: at exactly the threshold the button stays hidden.
    const bool show = offset > MessageListView::kJumpThreshold;
    // Scrolling reports many offsets; only crossing the threshold leads to any work.
    if (show == showJumpButton_) return;
    showJumpButton_ = show;
    jump_->setVisible(show);
    // placeOverlays() skips a hidden jump button, so it has to run after setVisible() for the
    // button to get its current place.
    placeOverlays();
}

void ConversationPage::jumpToNewest()
{
    list_->jumpToNewest();
}

void ConversationPage::select(const MessageItem& item)
{
    // Text selection in the list is off while a message is picked out; a callback given to the
    // overlay in the constructor turns it on again.
    list_->setSelectable(false);
    overlay_->setSelected(item);
}

void ConversationPage::messageNumber(const QString& number)
{
    // A conversation with that number, started as the call and contact
    // screens start one.
    CallHistoryRoutes::openConversation(this, {number, std::nullopt, std::nullopt});
}

void ConversationPage::openLink(const QString& address)
{
    // Only web addresses open, after the user has seen where they lead.
    entityActions_->openLink(address);
}

// ---- closing -----------------------------------------------------------------------

void ConversationPage::closeScreen()
{
    // The flag stays set once closing has begun, so a second click, or the call deferred by
    // closeEvent(), cannot pop another screen.
    if (closing_) return;
    closing_ = true;
    // The ordinary way out passes bloc->changed() along with the pop; the global one passes
    // nothing.
    if (args_.openedGlobally) popGlobal();
    else NavigationUtils::pop(this, bloc->changed());
}

void ConversationPage::closeEvent(QCloseEvent* event)
{
    // A request to dismiss the screen runs the close step.
    if (args_.embedded || closing_) {
        // Either the page is embedded and has no closing step, or closeScreen() has already begun
        // and the close may go through.
        event->accept();
        return;
    }
    // The close is refused for now and closeScreen() runs from the event loop, so the page is not
    // taken down while it is still handling this event.
    event->ignore();
    QPointer<ConversationPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->closeScreen();
    });
}

// ---- layout and painting -------------------------------------------------------------

void ConversationPage::placeOverlays()
{
    // The notice area ends where the bottom column starts. In a very low window the column can be
    // the taller one: 80 minus 120 would give -40, and the limit makes it 0.
    notices_->setGeometry(0, 0, area_->width(), std::max(0, area_->height() - bottom_->height()));
    // Keeps 16 px to the right edge and 12 px to the composer. In an area of 800 by 600 with a
    // bottom column of 60, the 30-px button lands at x 754, y 498.
    if (jump_->isVisible())
        jump_->move(area_->width() - jump_->width() - 16, area_->height() - bottom_->height() - jump_->height() - 12);
    // Hidden layers are left alone here, so whoever shows one has to size it as well.
    if (loadingLayer_->isVisible()) loadingLayer_->setGeometry(rect());
    if (overlay_->isVisible()) overlay_->setGeometry(rect());
}

bool ConversationPage::eventFilter(QObject* watched, QEvent* event)
{
    // The composer grew or shrank: the newest row and the jump button stay
    // above it.
    if (watched == bottom_ && event->type() == QEvent::Resize) {
        // A bottom column of 60 px leaves 72 px free below the newest row, so scrolled to the end
        // it stands clear of the composer.
        list_->setNewestEndSpace(bottom_->height() + kComposerClearance);
        placeOverlays();
    }
    // The event is only observed: passing it to the base class lets bottom_ handle its own resize
    // as usual.
    return QWidget::eventFilter(watched, event);
}

void ConversationPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
    // The heights of area_ and bottom_ can still change while the layouts settle, so the layers
    // are placed now and once more from the event loop.
    QTimer::singleShot(0, this, [self = QPointer<ConversationPage>(this)] {
        if (self) self->placeOverlays();
    });
}

void ConversationPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        composer_->retranslate();
        // Formats the name and number again and sets both lines anew.
        showHeader();
    }
}

void ConversationPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    // The whole page is filled first and the header strip over it; the message area below paints
    // its own background.
    p.fillRect(rect(), c.pageBackground);
    p.fillRect(header_->geometry(), c.barBackground);
    p.setPen(c.border);
    // QRect::bottom() is top plus height minus 1, so with the header at the top and 56 px high the
    // border lies at y 55, its last row of pixels.
    p.drawLine(0, header_->geometry().bottom(), width(), header_->geometry().bottom());
}
