/*
 * Builds the contacts page and connects it to CallContactsBloC. Search text goes to the bloc as
 * terms, and the answers come back through stream subscriptions that fill the widgets; row buttons
 * open other pages or start calls. The constructor keeps a fixed order: widgets, then
 * subscriptions that use them, then the first loads. In picker mode the page also has a number
 * entry, whose number is handed back when the page is popped. terms_ holds the last applied search
 * so that paging and refresh ask for the same contacts.
 */
#include "ui/contacts/call_contacts_page.h"

#include "access/access_manager.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_page_bar.h"
#include "ui/base/input/masked_text_input_formatter.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/base/input/tx_validator.h"
#include "ui/base/list/connecting_widget.h"
#include "ui/base/list/filter_widget.h"
#include "ui/base/list/shimmer_loading_list.h"
#include "ui/base/list_view/list_load_failure_state.h"
#include "ui/base/list_view/row_list_view.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/base/text/tx_text.h"
#include "ui/call_history/call_history_routes.h"
#include "ui/call_start/call_start_pages_impl.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/contacts/business_contacts_table_desktop.h"
#include "ui/contacts/contact_detail_page.h"
#include "ui/contacts/contact_filter_bar.h"
#include "ui/contacts/contact_glyphs.h"
#include "ui/contacts/sheet_title.h"
#include "ui/contacts/extension_contact_widget.h"
#include "ui/contacts/number_info_page.h"
#include "ui/contacts/update_quorvix_contact_page.h"

#include <QFutureInterface>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QStackedWidget>
#include <QTransform>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const StringsBase& strings()
{
    // The pointer is read at each call and not cached, so changeEvent gets the strings of the
    // language now set. It must not be null when the page is built.
    return *CustomLocalizationsDelegate::stringsBase;
}

}  // namespace

CallContactsPage::CallContactsPage(bool pickerMode, std::function<void()> onAdd, QWidget* parent)
    : QWidget(parent),
      StateWithBloC<CallContactsBloC>("CallContactsPage"),
      pickerMode_(pickerMode),
      onAdd_(std::move(onAdd)),
      pages_(std::make_unique<CallStartPagesImpl>(this)),
      search_(new TextEditingController(this)),
      number_(new TextEditingController(this))
{
    setObjectName(QStringLiteral("CallContactsPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The title, the number entry and its field exist only in picker mode. Code outside this block
    // has to test their pointers before use.
    if (pickerMode_) {
        auto* bar = new DesktopPageBar(this);
        TXText::Style titleStyle;
        titleStyle.size = 18;
        titleStyle.alignment = Qt::AlignCenter;
        pickerTitle_ = new TXText(strings().enterRecipientContactHint(), titleStyle, bar);
        SheetTitle::place(bar, pickerTitle_);
        column->addWidget(bar);

        numberEntry_ = new QWidget(this);
        auto* entry = new QHBoxLayout(numberEntry_);
        entry->setContentsMargins(16, 8, 16, 8);
        entry->setSpacing(8);
        auto* to = new QLabel(QStringLiteral("To:"), numberEntry_);
        QFont italic = to->font();
        italic.setItalic(true);
        to->setFont(italic);
        entry->addWidget(to, 0, Qt::AlignBottom);
        // The prefix is a label beside the field, so it is not part of the number that
        // submitNumber returns.
        auto* plusOne = new QLabel(QStringLiteral("+1 "), numberEntry_);
        QFont plusFont = plusOne->font();
        plusFont.setPixelSize(16);
        plusOne->setFont(plusFont);
        entry->addWidget(plusOne, 0, Qt::AlignBottom);
        TXTextField::Options options;
        options.inputType = TXTextField::InputType::phone;
        // The mask groups ten digits as in 555-123-4567. The dashes become part of the field's
        // text and stay in the picker's result.
        options.inputFormatter = {
            std::make_shared<MaskedTextInputFormatter>(QStringLiteral("000-000-0000"), QStringLiteral("-"))};
        options.validator = TXValidator::requiredPhone();
        numberField_ = new TXTextField(number_, strings().enterRecipientNumber(), options, numberEntry_);
        const QScreen* screen = QGuiApplication::primaryScreen();
        // The minimum is 30% of the screen's available width: 1920 gives 1920 * 0.6 / 2 = 576.
        // primaryScreen() can be null, and then 300 is used.
        numberField_->setMinimumWidth(screen ? int(screen->availableGeometry().width() * 0.6 / 2) : 300);
        entry->addWidget(numberField_, 1, Qt::AlignBottom);
        auto* arrow = new QToolButton(numberEntry_);
        // The back glyph turned by 180 degrees serves as the forward arrow. It is drawn to a
        // pixmap first because a QIcon cannot be transformed.
        arrow->setIcon(ContactGlyphs::icon(DesktopGlyph::back(), QuorvixColorsX::colors(this).primary, 20)
                           .pixmap(20, 20)
                           .transformed(QTransform().rotate(180)));
        arrow->setIconSize(QSize(20, 20));
        arrow->setAutoRaise(true);
        connect(arrow, &QToolButton::clicked, this, [this] { submitNumber(); });
        entry->addWidget(arrow, 0, Qt::AlignBottom);
        column->addWidget(numberEntry_);
    }

    // The search row.
    auto* searchRow = new QWidget(this);
    auto* searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(0, 0, 12, 0);
    searchLayout->setSpacing(6);
    filter_ = new FilterWidget(search_, [this] { applyFilter(); }, strings().searchSenderHint(),
                               [this] { return refresh(); }, searchRow);
    searchLayout->addWidget(filter_, 1);
    // The bar's callbacks only tell the bloc. The visible list and the bar's mark change in the
    // fragment subscription below, so a change made elsewhere through the bloc shows in the same
    // way.
    filterBar_ = new ContactFilterBar([this] { bloc->changeFragment(ContactFilterType::business); },
                                      [this] { bloc->changeFragment(ContactFilterType::extensions); },
                                      bloc->selectedFragment(), searchRow);
    searchLayout->addWidget(filterBar_);
    column->addWidget(searchRow);

    // The list area, by the selected list's index.
    lists_ = new QStackedWidget(this);
    const AccessManager& access = *bloc->accessManager();
    extensions_ = new ExtensionContactWidget(nullptr, lists_);
    // Access is read once, while the page is built. Without it the callback is left unset here and
    // for the business table below.
    if (access.hasCallAccess()) {
        extensions_->setCall([this](const Extension& extension) {
            // An extension has no contact uuid. QString() makes an optional that holds an empty
            // string, which is not the same as nullopt.
            callAction(extension.extension, QString(), extension.extension);
        });
    }
    BusinessContactsTableDesktop::Callbacks callbacks;
    callbacks.tap = [this](const QuorvixContact& c, const QString& phone) { openContact(c, phone); };
    if (access.hasCallAccess()) {
        callbacks.call = [this](const QuorvixContact& c, const QString& phone) {
            callAction(phone, c.contactUuid, c.displayName());
        };
    }
    if (access.hasTextingAccess()) {
        callbacks.message = [this](const QuorvixContact& c, const QString& phone) { openConversation(c, phone); };
    }
    callbacks.history = [this](const QuorvixContact& c, const QString& phone) { openHistory(c, phone); };
    callbacks.edit = [this](const QuorvixContact& c) { openEdit(c); };
    // The business contacts: the table, or why it could not load.
    auto* businessHolder = new QWidget(lists_);
    auto* businessColumn = new QVBoxLayout(businessHolder);
    businessColumn->setContentsMargins(0, 0, 0, 0);
    businessColumn->setSpacing(0);
    business_ = new BusinessContactsTableDesktop(std::move(callbacks), businessHolder);
    businessColumn->addWidget(business_, 1);
    businessFailure_ = new ListLoadFailureState(businessHolder);
    businessFailure_->hide();
    businessColumn->addWidget(businessFailure_, 1);
    // The device's address book has no list on this platform.
    auto* device = new QWidget(lists_);
    // The order matters: these get indexes 0, 1 and 2, and the fragment subscription casts
    // ContactFilterType straight to an index. A new or moved list must keep to the enum's values.
    lists_->addWidget(extensions_);
    lists_->addWidget(businessHolder);
    lists_->addWidget(device);
    column->addWidget(lists_, 1);
    connect(business_, &BusinessContactsTableDesktop::reachedEnd, this, [this] { onScroll(); });

    // Neither pointer is kept; the page is their parent and deletes them.
    new ShimmerLoadingList(bloc->isLoadingStream(), 100, this);
    new ConnectingWidget(bloc->connectionStream(), this);

    // The listeners capture this guard instead of the bare pointer, so a value that comes after
    // the page is destroyed does nothing. The widgets they use already exist here, in case a value
    // is delivered during listen().
    QPointer<CallContactsPage> self(this);
    businessSub_ = bloc->contactsQuorvixStream().listen([self](const QList<QuorvixContact>& contacts) {
        if (self) self->business_->setContacts(contacts);
    });
    extensionsSub_ = bloc->extensionsStream().listen([self](const QList<Extension>& list) {
        if (self) self->extensions_->setExtensions(list);
    });
    fragmentSub_ = bloc->changeFragmentStream().listen([self](const ContactFilterType& type) {
        if (!self) return;
        const int index = static_cast<int>(type);
        // A type without a list leaves the current one in place, where setCurrentIndex would
        // otherwise get an index out of range.
        if (index >= 0 && index < self->lists_->count()) self->lists_->setCurrentIndex(index);
        self->filterBar_->setSelected(type);
    });
    loadingSub_ = bloc->isLoadingStream().listen([self](const bool& loading) {
        if (!self) return;
        // The search row is not hidden, so the user can go on typing while a load runs.
        self->lists_->setVisible(!loading);
        if (self->numberEntry_) self->numberEntry_->setVisible(!loading);
    });
    errorsSub_ = bloc->errorMessageStream().listen([self](const std::optional<QString>& message) {
        if (self && message && !message->isEmpty()) showSnackBar(*message, self);
    });
    businessFailureSub_ = bloc->contactsFailureStream().listen([self](const std::optional<AppError>& why) {
        if (!self) return;
        // The reason is passed on even when it is none. The two setVisible calls use opposite
        // conditions, so the notice and the table are not both shown.
        self->businessFailure_->setFailure(why);
        self->businessFailure_->setVisible(why.has_value());
        self->business_->setVisible(!why.has_value());
    });

    // The first loads run without terms and after the subscriptions, so their answers and failures
    // have listeners. In picker mode getExtensions fetches nothing but records the mode for later
    // reloads.
    bloc->getQuorvixContacts();
    bloc->getDeviceContact();
    bloc->getExtensions(pickerMode_);
}

CallContactsPage::~CallContactsPage() = default;

bool CallContactsPage::businessFailureShown() const
{
    // isHidden() tells whether the notice itself was hidden. isVisible() would also be false while
    // lists_ is hidden by a load or another list is selected, although the failure still stands.
    return !businessFailure_->isHidden();
}

void CallContactsPage::applyFilter()
{
    const QString terms = CallContactsBloC::searchTerms(search_->text());
    // The widgets get the text as typed and the loads get the reduced terms: "+1555" goes to
    // setSearch whole and to the bloc as "555".
    terms_ = terms;
    business_->setSearch(search_->text());
    extensions_->setSearch(search_->text());
    bloc->getQuorvixContacts(terms);
    bloc->getExtensions(pickerMode_, terms);
    bloc->getDeviceContact(terms);
}

QFuture<void> CallContactsPage::refresh()
{
    auto promise = std::make_shared<QFutureInterface<void>>();
    promise->reportStarted();
    // This must equal the number of loads that are given oneDone: more would leave the future
    // unfinished, fewer would finish it early. In picker mode getExtensions takes its share at
    // once, and the business answer brings the count to 0. Both shared pointers live on in the
    // callbacks after refresh returns.
    auto remaining = std::make_shared<int>(2);
    auto oneDone = [promise, remaining] {
        if (--*remaining == 0) promise->reportFinished();
    };
    const QString terms = terms_.value_or(QString());
    // A refresh starts the business contacts again at page 1.
    bloc->getQuorvixContacts(terms, true, oneDone);
    bloc->getExtensions(pickerMode_, terms, oneDone);
    return promise->future();
}

void CallContactsPage::onScroll()
{
    // The loading test keeps repeated end-of-list signals from asking for further pages while one
    // is under way. Passing the same terms as the last search continues that list; before a first
    // search they are empty.
    if (!bloc->isLoading() && bloc->selectedFragment() == ContactFilterType::business)
        bloc->getQuorvixContacts(terms_.value_or(QString()));
}

void CallContactsPage::submitNumber()
{
    // There is no field outside picker mode. validate() gives a result when the number is not
    // acceptable, so the page then stays open.
    if (!numberField_ || numberField_->validate()) return;
    NavigationUtils::pop(this, CallContactsBloC::pickerResult(number_->text()));
}

void CallContactsPage::reloadBusinessContacts()
{
    bloc->getQuorvixContacts(search_->text());
}

void CallContactsPage::openContact(const QuorvixContact& contact, const QString& phone)
{
    // A contact with a phone opens that number's history; the detail page is for contacts without
    // one.
    if (!phone.isEmpty()) {
        openHistory(contact, phone);
        return;
    }
    QPointer<CallContactsPage> self(this);
    NavigationUtils::push(this, new ContactDetailPage(BaseContact(contact), false), [self](const QVariant& result) {
        // The page may be gone when the other one closes, hence the guard. An empty QVariant
        // converts to false, so closing without a result reloads nothing.
        if (self && result.toBool()) self->reloadBusinessContacts();
    });
}

void CallContactsPage::openHistory(const QuorvixContact& contact, const QString& phone)
{
    NumberInfoPage::Arguments args;
    args.phoneNumber = phone;
    // The contact goes along with the number. The table's history button also comes here directly,
    // and then phone may be "".
    args.contact = BaseContact(contact);
    QPointer<CallContactsPage> self(this);
    NavigationUtils::push(this, new NumberInfoPage(args), [self](const QVariant& result) {
        if (self && result.toBool()) self->reloadBusinessContacts();
    });
}

void CallContactsPage::openConversation(const QuorvixContact& contact, const QString& phone)
{
    CallHistoryRoutes::openConversation(this, {phone, contact.displayName(), contact.contactUuid});
}

void CallContactsPage::openEdit(const QuorvixContact& contact)
{
    QPointer<CallContactsPage> self(this);
    // Unlike the detail and history pages, the edit page's result is ignored: the contacts reload
    // however it was closed.
    NavigationUtils::push(this, new UpdateQuorvixContactPage(contact), [self](const QVariant&) {
        if (self) self->reloadBusinessContacts();
    });
}

void CallContactsPage::callAction(const QString& number, const std::optional<QString>& contactId, const QString& name)
{
    // Calls from extensions and business rows meet here. pages_ is passed by reference and stays
    // owned by this page.
    bloc->callStarter().callAction(*pages_, number, contactId, name);
}

void CallContactsPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange) return;
    filter_->setHint(strings().searchSenderHint());
    // filter_ is built in both modes and needs no test; the title and the number field are null
    // outside picker mode.
    if (pickerTitle_) pickerTitle_->setText(strings().enterRecipientContactHint());
    if (numberField_) numberField_->setHint(strings().enterRecipientNumber());
}
