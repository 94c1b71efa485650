/*
 * Builds and runs a page about one phone number: a header, a history list and a menu of actions.
 * The constructor lays out the widgets, fills the header, subscribes to the bloc's streams and
 * only then asks for roles and history, so answers come back through the listeners. Those
 * listeners store the latest rows and loading flag and call showHistory(), which picks one of
 * three stacked views. Menu choices go through runAction() to the bloc, to the call and
 * conversation code or to a contact form. A block or unblock event ends in closeWithResult(),
 * while a saved contact only redraws the header.
 */
#include "ui/contacts/number_info_page.h"

#include "access/access_manager.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_refresh_button.h"
#include "ui/base/desktop/desktop_toolbar_button.h"
#include "ui/base/kit_font.h"
#include "ui/base/list/circular_progress.h"
#include "ui/base/list/connecting_widget.h"
#include "ui/base/list_view/row_menu.h"
#include "ui/base/notices/app_toast.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/base/text/tx_text.h"
#include "ui/call_history/block_number_widget.h"
#include "ui/call_history/call_history_routes.h"
#include "ui/call_start/call_start_pages_impl.h"
#include "ui/common/header_avatar.h"
#include "ui/common/header_name_lines.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/contacts/contact_glyphs.h"
#include "ui/contacts/history_row_widget.h"
#include "ui/contacts/new_quorvix_contact_page.h"
#include "ui/contacts/update_quorvix_contact_page.h"
#include "utils/app_utils.h"

#include <QEvent>
#include <QFutureInterface>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const StringsBase& strings()
{
    // Read anew on each call and not kept, so that changeEvent() gets the texts that apply after a
    // language change.
    return *CustomLocalizationsDelegate::stringsBase;
}

// A status badge: a pill in its colour at 10 % with an icon and a text.
class StatusBadge : public QWidget {
public:
    // The size is fixed here from the text, so a badge can't take a new text later; showHeader()
    // builds new ones instead. A text 60 pixels wide gives 7 + 11 + 4 + 60 + 7 = 89, and a font 13
    // high gives max(15, 13) + 4 = 19.
    StatusBadge(DesktopGlyph glyph, QString text, QuorvixColors::Slot slot, QWidget* parent)
        : QWidget(parent), glyph_(std::move(glyph)), text_(std::move(text)), slot_(slot)
    {
        const QFontMetrics metrics(KitFont::font(10, 600));
        setFixedSize(7 + 11 + 4 + metrics.horizontalAdvance(text_) + 7, qMax(15, metrics.height()) + 4);
    }
    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The slot is a pointer to a member of the palette, resolved at paint time, so the badge
        // follows the colours in force at each repaint.
        const QColor color = QuorvixColorsX::colors(this).*slot_;
        QColor fill = color;
        fill.setAlphaF(0.10);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(rect(), 10, 10);
        glyph_.paint(p, QRectF(7, (height() - 11) / 2.0, 11, 11), color);
        p.setPen(color);
        p.setFont(KitFont::font(10, 600));
        // The text starts at 22, which is the left padding 7, the icon 11 and the gap 4 from the
        // constructor. These numbers and the font must change together, or the text is cut or sits
        // off its place.
        p.drawText(QRect(22, 0, width() - 22, height()), Qt::AlignVCenter | Qt::AlignLeft, text_);
    }

private:
    DesktopGlyph glyph_;
    QString text_;
    QuorvixColors::Slot slot_;
};

}  // namespace

// The order matters: showHeader() comes before the first showHistory(), which reads the title, and
// the listeners are in place before the bloc is asked for anything. contact_ starts as a copy of
// the argument and may later be replaced by a saved contact, while args_.contact stays as given.
NumberInfoPage::NumberInfoPage(Arguments arguments, QWidget* parent)
    : QWidget(parent),
      StateWithBloC<NumberInfoBloC>("NumberInfoPage"),
      args_(std::move(arguments)),
      contact_(args_.contact),
      pages_(std::make_unique<CallStartPagesImpl>(this))
{
    setObjectName(QStringLiteral("NumberInfoPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The toolbar: contact info, the actions button and the close button.
    toolbar_ = new QWidget(this);
    auto* bar = new QHBoxLayout(toolbar_);
    // The contact info keeps this much room above and below it.
    bar->setContentsMargins(16, kToolbarPadding, 0, kToolbarPadding);
    bar->setSpacing(0);
    const HeaderNameLines lines = HeaderNameLines::addTo(bar, toolbar_);
    avatar_ = lines.avatar;
    title_ = lines.title;
    number_ = lines.number;
    badges_ = new QWidget(toolbar_);
    auto* badgeRow = new QHBoxLayout(badges_);
    badgeRow->setContentsMargins(0, 4, 0, 0);
    badgeRow->setSpacing(6);
    lines.column->addWidget(badges_);
    more_ = new QToolButton(toolbar_);
    more_->setIcon(ContactGlyphs::icon(ContactGlyphs::moreVertical(), QuorvixColorsX::colors(this).primary, 22));
    more_->setIconSize(QSize(22, 22));
    more_->setAutoRaise(true);
    connect(more_, &QToolButton::clicked, this, [this] { openActions(); });
    bar->addWidget(more_);
    if (!args_.embedded) {
        bar->addWidget(new DesktopToolbarButton(DesktopGlyph::close(), strings().close(),
                                                [this] { NavigationUtils::pop(this); }, toolbar_));
    }
    // The space at the right edge depends on which buttons can stand there: 10 whenever the page
    // is not embedded, 4 when it is embedded with the actions button, and none when it is embedded
    // without it.
    if (args_.showMoreActions || !args_.embedded) bar->addSpacing(!args_.embedded ? 10 : 4);
    outer->addWidget(toolbar_);

    // The body: the history, with the connecting card over it.
    auto* body = new QWidget(this);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(body);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setObjectName(QStringLiteral("numberInfoViewport"));
    // The two object names limit the transparency to the viewport and the content widget, so that
    // rows and buttons inside keep their own look. The background seen through them is the one
    // paintEvent() fills.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #numberInfoViewport, #numberInfoBody"
                                         " { background: transparent; border: none; }"));
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("numberInfoBody"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* sectionRow = new QHBoxLayout();
    sectionRow->setContentsMargins(16, 14, 12, 6);
    TXText::Style sectionStyle;
    sectionStyle.size = 11;
    sectionStyle.weight = 600;
    sectionStyle.letterSpacing = 0.6;
    sectionStyle.themeColor = &QuorvixColors::textSecondary;
    section_ = new TXText(strings().history().toUpper(), sectionStyle, content);
    sectionRow->addWidget(section_, 1);
    // The refresh control of the history (a pull-to-refresh on touch screens).
    auto* refreshButton = new DesktopRefreshButton(
        [this] {
            // The button's callback has to return a future, but refresh() returns nothing, so one
            // is made by hand and marked finished once the request has been passed on. The spinner
            // in the list depends on the loading stream instead.
            QFutureInterface<void> done;
            done.reportStarted();
            refresh();
            done.reportFinished();
            return done.future();
        },
        content);
    sectionRow->addWidget(refreshButton);
    column->addLayout(sectionRow);

    // The order in which pages are added fixes their indexes: 0 the spinner, 1 the empty text, 2
    // the rows. showHistory() and showsEmptyState() use these numbers directly, so a new page
    // belongs at the end.
    state_ = new QStackedWidget(content);
    auto* spinnerBox = new QWidget(state_);
    auto* spinnerLayout = new QVBoxLayout(spinnerBox);
    spinnerLayout->setContentsMargins(0, 48, 0, 0);
    spinnerLayout->addWidget(
        new CircularProgress(28, 3, [spinnerBox] { return QuorvixColorsX::colors(spinnerBox).primary; }, spinnerBox), 0,
        Qt::AlignHCenter | Qt::AlignTop);
    spinnerLayout->addStretch(1);
    state_->addWidget(spinnerBox);
    auto* emptyBox = new QWidget(state_);
    auto* emptyLayout = new QVBoxLayout(emptyBox);
    emptyLayout->setContentsMargins(0, 48, 0, 0);
    TXText::Style emptyStyle;
    emptyStyle.size = 14;
    emptyStyle.themeColor = &QuorvixColors::textSecondary;
    emptyStyle.alignment = Qt::AlignCenter;
    empty_ = new TXText(strings().notHistory(), emptyStyle, emptyBox);
    emptyLayout->addWidget(empty_);
    emptyLayout->addStretch(1);
    state_->addWidget(emptyBox);
    auto* rowsBox = new QWidget(state_);
    rowsLayout_ = new QVBoxLayout(rowsBox);
    rowsLayout_->setContentsMargins(2, 0, 2, 30);
    rowsLayout_->setSpacing(0);
    // This stretch stays the last item and pushes the rows to the top; showHistory() inserts in
    // front of it.
    rowsLayout_->addStretch(1);
    state_->addWidget(rowsBox);
    column->addWidget(state_, 1);
    // The content was created without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(content);
    bodyColumn->addWidget(scroll);
    outer->addWidget(body, 1);
    // The card is a child of the body but not part of its layout, so it takes no room from the
    // history. Being created after the scroll area, it is stacked above it.
    new ConnectingWidget(bloc->connectionStream(), body);

    showHeader();

    // The pointer turns null when the page is destroyed, so each listener checks it before it
    // touches a member.
    QPointer<NumberInfoPage> self(this);
    blockedSub_ = bloc->blockedStream().listen([self](const bool& blocked) {
        // A false value is ignored: only an actual block shows the toast and closes the page. The
        // toast isn't given this page as a parent, and it is requested before the page goes away.
        if (!self || !blocked) return;
        AppToast::Options options;
        options.gravity = ToastView::Gravity::bottom;
        AppToast::showToast(strings().blockNumberNotification(), options);
        self->closeWithResult();
    });
    unblockedSub_ = bloc->unblockedStream().listen([self](const bool& unblocked) {
        if (!self || !unblocked) return;
        AppToast::Options options;
        options.gravity = ToastView::Gravity::bottom;
        AppToast::showToast(strings().unblockNumberNotification(), options);
        self->closeWithResult();
    });
    errorsSub_ = bloc->errorMessageStream().listen([self](const std::optional<QString>& message) {
        if (self && message && !message->isEmpty()) showSnackBar(*message, self);
    });
    // Loading and rows arrive on separate streams and in no order this page relies on. Each
    // listener stores its value and lets showHistory() decide from both.
    loadingSub_ = bloc->isLoadingStream().listen([self](const bool& loading) {
        if (!self) return;
        self->loading_ = loading;
        self->showHistory();
    });
    historySub_ = bloc->historyStream().listen([self](const QList<HistoryUIModel>& rows) {
        if (!self) return;
        self->history_ = rows;
        self->showHistory();
    });
    // Called once by hand so that the stack matches the stored values even if no stream has
    // delivered anything yet.
    showHistory();

    // The roles first, then the history (which needs the texting role).
    bloc->checkPermissions();
    bloc->getHistory(args_.phoneNumber);
}

// Defined here because the header only declares CallStartPages, and the unique_ptr needs the
// complete type to delete it.
NumberInfoPage::~NumberInfoPage() = default;

bool NumberInfoPage::hasMoreActions() const
{
    // Must agree with actions(): a number that isn't blocked has at least the contact action,
    // whatever the roles, while a blocked one has only unblock, which needs the call-block role.
    return !args_.isBlocked || bloc->accessManager()->hasCallBlockAccess();
}

int NumberInfoPage::toolbarHeight() const
{
    // Here and below, a contact counts as business only when it wraps a QuorvixContact; a contact
    // with just a name does not. With no such contact and no block there are no badges, hence 56.
    const bool business = contact_ && contact_->contact();
    return business || args_.isBlocked ? 68 : 56;
}

// Can be called again at any time: it derives the whole header from contact_ and args_. It runs at
// construction, after a contact was saved and after a language change.
void NumberInfoPage::showHeader()
{
    const bool business = contact_ && contact_->contact();
    // At least the toolbar's height; taller when the name, the number and
    // the badges need it, so that none of them touches the sheet's edge.
    toolbar_->setMinimumHeight(toolbarHeight());
    avatar_->set(QString(), contact_ ? contact_->fullInitials() : QString());
    const QString shownNumber = AppUtils::showPhoneNumberInFormat(args_.phoneNumber);
    TXText::Style style = title_->style();
    // Figures of equal width are used only when the title is the bare number.
    style.tabularFigures = !contact_;
    title_->setStyle(style);
    title_->setText(contact_ ? contact_->displayName() : shownNumber);
    number_->setText(shownNumber);
    // Without a contact the title already shows the number, so the second line would repeat it.
    number_->setVisible(contact_.has_value());

    auto* row = static_cast<QHBoxLayout*>(badges_->layout());
    // takeAt() hands over the layout item but not its widget, so both are released separately. The
    // loop also removes the stretch, whose widget() is null, and a new one is added below.
    while (QLayoutItem* item = row->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    if (business)
        row->addWidget(new StatusBadge(DesktopGlyph::check(), strings().quorvixContactNotification(),
                                       &QuorvixColors::primary, badges_));
    if (args_.isBlocked)
        row->addWidget(new StatusBadge(ContactGlyphs::block(), strings().blockedContactNotification(),
                                       &QuorvixColors::warning, badges_));
    row->addStretch(1);
    // Hiding the whole widget also drops its top margin of 4, so a header without badges leaves no
    // gap.
    badges_->setVisible(business || args_.isBlocked);
    more_->setVisible(args_.showMoreActions && hasMoreActions());
}

QStringList NumberInfoPage::badgeTexts() const
{
    QStringList texts;
    // Visibility is asked relative to the page, so the answer is also right while the page itself
    // isn't shown yet.
    if (!badges_->isVisibleTo(const_cast<NumberInfoPage*>(this))) return texts;
    for (auto* badge : badges_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (badge->property("deleted").toBool()) continue;
        // StatusBadge has no Q_OBJECT macro, so qobject_cast can't be used to recognise it.
        if (auto* status = dynamic_cast<StatusBadge*>(badge)) texts.append(status->text());
    }
    return texts;
}

void NumberInfoPage::showHistory()
{
    // Rows are rebuilt from the list published (at most the newest 100).
    for (QWidget* row : rows_) row->deleteLater();
    rows_.clear();
    if (history_.isEmpty()) {
        // The loading flag counts only while there are no rows. During a reload with rows present,
        // the list stays visible and no spinner replaces it.
        state_->setCurrentIndex(loading_ ? 0 : 1);
        return;
    }
    state_->setCurrentIndex(2);
    QPointer<NumberInfoPage> self(this);
    // Rows get the title as it reads now: the contact's name, or the formatted number when there
    // is no contact.
    const QString who = title_->text();
    for (const HistoryUIModel& model : history_) {
        auto* row = new HistoryRowWidget(
            model,
            [self](int index) {
                if (self) self->tapRow(index);
            },
            rowsLayout_->parentWidget(), who);
        // Inserting at count - 1 puts each row just before the closing stretch, so the rows keep
        // the order of the list. With only the stretch present the first row goes to 0 and the
        // second to 1.
        rowsLayout_->insertWidget(rowsLayout_->count() - 1, row);
        rows_.append(row);
    }
}

bool NumberInfoPage::showsEmptyState() const
{
    return state_->currentIndex() == 1;
}

void NumberInfoPage::tapRow(int index)
{
    // The page keeps no selection of its own; a change becomes visible when the bloc publishes the
    // rows again.
    bloc->selectHistoryItem(index);
}

void NumberInfoPage::refresh()
{
    bloc->getHistory(args_.phoneNumber, true);
}

// The order of the appends is the order of the menu. With all roles an unblocked number gives
// call, message, contact, block; a blocked one gives only unblock.
QList<NumberInfoPage::Action> NumberInfoPage::actions() const
{
    const AccessManager& access = *bloc->accessManager();
    QList<Action> list;
    if (!args_.isBlocked && access.hasCallAccess()) list.append(Action::call);
    if (!args_.isBlocked && access.hasTextingAccess()) list.append(Action::message);
    if (!args_.isBlocked) list.append(Action::contact);
    if (access.hasCallBlockAccess()) list.append(args_.isBlocked ? Action::unblock : Action::block);
    return list;
}

void NumberInfoPage::openActions()
{
    const QList<Action> list = actions();
    if (list.isEmpty()) return;
    const bool business = contact_ && contact_->contact();
    QList<RowMenu::Entry> entries;
    for (Action action : list) {
        switch (action) {
        // The action's number serves as the entry's id, and the callback below casts the chosen id
        // back to an Action.
        case Action::call: entries.append({int(action), DesktopGlyph::call(), strings().actionCall(), false}); break;
        case Action::message:
            entries.append({int(action), DesktopGlyph::message(), strings().actionSendMessage(), false});
            break;
        case Action::contact:
            entries.append({int(action), business ? DesktopGlyph::edit() : ContactGlyphs::personAdd(),
                            business ? strings().editContact() : strings().addContact(), false});
            break;
        case Action::block: entries.append({int(action), ContactGlyphs::block(), strings().blockContact(), true}); break;
        case Action::unblock:
            entries.append({int(action), ContactGlyphs::block(), strings().unblockContact(), true});
            break;
        }
    }
    QPointer<NumberInfoPage> self(this);
    RowMenu::open(this, more_->mapToGlobal(QPoint(0, more_->height())), entries, [self](int chosen) {
        if (self) self->runAction(static_cast<Action>(chosen));
    });
}

void NumberInfoPage::runAction(Action action)
{
    // Block and unblock don't close the page here; it closes when the bloc reports success on the
    // matching stream.
    switch (action) {
    case Action::call: callNumber(); break;
    case Action::message: openConversation(); break;
    case Action::contact: openContactForm(); break;
    case Action::block: openBlockSheet(); break;
    case Action::unblock: bloc->unBlockPhoneNumber(args_.callBlockUuid.value_or(QString())); break;
    }
}

void NumberInfoPage::callNumber()
{
    // The contact given when the page opened, not one added here.
    std::optional<QString> id;
    QString name;
    if (args_.contact) {
        // Three cases reach the call code: a wrapped contact passes its uuid, a contact with only
        // a name passes no id, and no contact at all passes an empty string with an empty name.
        id = args_.contact->contact() ? args_.contact->contact()->contactUuid : std::nullopt;
        name = args_.contact->displayName();
    } else {
        id = QString();
    }
    bloc->callStarter().callAction(*pages_, args_.phoneNumber, id, name);
}

void NumberInfoPage::openConversation()
{
    const QString name = args_.contact ? args_.contact->displayName() : QString();
    const std::optional<QString> id = args_.contact ? args_.contact->id() : std::optional<QString>(QString());
    CallHistoryRoutes::openConversation(this, {args_.phoneNumber, name, id});
}

void NumberInfoPage::openContactForm()
{
    QPointer<NumberInfoPage> self(this);
    auto saved = [self](const QVariant& result) {
        // A form closed without saving gives a result that doesn't convert to a contact, and the
        // header then stays as it is.
        if (!self || !result.canConvert<QuorvixContact>()) return;
        self->contact_ = BaseContact(result.value<QuorvixContact>());
        self->showHeader();
    };
    // Tests contact_ and not args_.contact, so a contact added on this page opens in the edit form
    // the next time.
    if (contact_ && contact_->contact()) {
        NavigationUtils::push(this, new UpdateQuorvixContactPage(*contact_->contact()), saved);
        return;
    }
    std::optional<QString> name;
    if (contact_ && !contact_->contact()) name = contact_->displayName();
    NavigationUtils::push(this, new NewQuorvixContactPage(args_.phoneNumber, name), saved);
}

void NumberInfoPage::openBlockSheet()
{
    QPointer<NumberInfoPage> self(this);
    BlockNumberWidget::show(this, [self](const QString& description) {
        if (self) self->bloc->blockPhoneNumber(self->args_.phoneNumber, description);
    });
}

void NumberInfoPage::closeWithResult()
{
    // A block and an unblock event can both lead here; the flag makes sure that the page is popped
    // only once.
    if (closing_) return;
    closing_ = true;
    NavigationUtils::pop(this, true);
}

void NumberInfoPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        section_->setText(strings().history().toUpper());
        empty_->setText(strings().notHistory());
        // Badges hold their text from construction, so the header is rebuilt as a whole.
        showHeader();
    }
}

void NumberInfoPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QuorvixColorsX::colors(this).pageBackground);
}
