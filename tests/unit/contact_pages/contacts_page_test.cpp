/*
 * Checks the contacts list, its number picker and the contact detail page, from the text rules
 * behind them up to whole pages. The plain tests call static helpers or lay out a table alone,
 * while the fixture's tests push a page over a caller in a navigator and then answer the requests
 * held by the fakes. A page's first list request is already queued when the push returns, so a
 * test answers it and usually clears the queue, after which a size of one means exactly one new
 * request. Roles and settings are set on the shared registry before the page that depends on them
 * is created.
 */
#include "contact_pages_fakes.h"

#include "res/strings/custom_localizations_delegate.h"
#include "support/wait.h"
#include "ui/base/kit_font.h"
#include "ui/base/list_view/row_list_view.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/base/notices/snack_bar_view.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/contacts/business_contacts_table_desktop.h"
#include "ui/contacts/call_contacts_page.h"
#include "ui/contacts/contact_detail_page.h"
#include "ui/contacts/extension_contact_widget.h"
#include "domain/exceptions/socket_exception.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

TEST(ContactPicker, TheResultCarriesTheTypedNumberAndNoContact)
{
    const QVariantMap result = CallContactsBloC::pickerResult(QStringLiteral("305-555-0101"));
    // A QVariantMap gives its keys in sorted order, hence id, name, number. The id and name are
    // present but null, so a reader finds the same keys whether or not a contact is known.
    EXPECT_EQ(result.keys(), (QStringList{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("number")}));
    EXPECT_EQ(result.value(QStringLiteral("number")).toString(), QStringLiteral("305-555-0101"));
    EXPECT_TRUE(result.value(QStringLiteral("name")).isNull());
    EXPECT_TRUE(result.value(QStringLiteral("id")).isNull());
}

// The rule counts characters, not country codes: "+13055" loses "+1" and leaves "3055", a lone "+"
// leaves an empty text, and text without a leading plus passes unchanged.
TEST(ContactSearch, APlusDropsItsFirstTwoCharacters)
{
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("+13055"), QStringLiteral("3055")},
        {QStringLiteral("+"), QString()},
        {QStringLiteral("ana"), QStringLiteral("ana")},
        {QString(), QString()},
    };
    for (const auto& [typed, terms] : cases) EXPECT_EQ(CallContactsBloC::searchTerms(typed), terms) << typed.toStdString();
}

TEST(ContactTable, ThePhoneCellCountsFurtherPhones)
{
    QuorvixContact three = threePhoneContact();
    // The cell formats the first phone and counts the rest, so three phones give "+2".
    EXPECT_EQ(BusinessContactsTableDesktop::phoneCell(three), QStringLiteral("(305) 555-0101  +2"));
    three.phones.resize(1);
    EXPECT_EQ(BusinessContactsTableDesktop::phoneCell(three), QStringLiteral("(305) 555-0101"));
    // One phone remains but its number is empty, so the cell falls back to the dash instead of
    // staying blank.
    three.phones.first().phoneNumber.clear();
    EXPECT_EQ(BusinessContactsTableDesktop::phoneCell(three), QStringLiteral("—"));
}

// The header's titles stand over their columns, and the rows (and their
// buttons) end 14 px before the scrollbar, whether or not one narrows the
// rows after they were laid out; the table's own width brings the e-mail
// column at 720.
TEST(ContactTable, HeaderTitlesStandOverTheirColumns)
{
    struct Case {
        const char* name;
        int width;
        int rows;
        bool email;
    };
    // The widths 720 and 719 sit on either side of the limit for the e-mail column. The scrollbar
    // in the 720 case must not count against it, as the table's own width decides.
    const Case cases[] = {
        {"wide, no scrollbar", 900, 2, true},
        {"wide, scrollbar", 900, 40, true},
        {"720, scrollbar", 720, 40, true},
        {"719, scrollbar", 719, 40, false},
    };
    using Table = BusinessContactsTableDesktop;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table table({});
        table.resize(c.width, 400);
        table.setContacts(QList<QuorvixContact>(c.rows, threePhoneContact()));
        table.show();
        // A row is 54 px high and the table 400: two rows take 108 and fit, forty take 2160 and
        // scroll.
        const bool scrolls = c.rows * 54 > 400;
        // Waits for both the first row's layout and the scrollbar's final state, since measuring
        // before the scrollbar has narrowed the rows would compare stale positions.
        ASSERT_TRUE(waitUntil([&] {
            return !table.rowColumn(0, Table::nameColumn).isNull()
                   && table.list()->verticalScrollBar()->isVisible() == scrolls;
        }));
        EXPECT_EQ(table.isWide(), c.email);
        for (const Table::Column column :
             {Table::nameColumn, Table::phoneColumn, Table::emailColumn, Table::actionsColumn}) {
            const QRect title = table.headerColumn(column);
            const QRect cell = table.rowColumn(0, column);
            // A column left out has a null rectangle in the header and in the rows alike; there
            // are no edges to compare, so the loop moves on.
            if (column == Table::emailColumn && !c.email) {
                EXPECT_TRUE(title.isNull());
                EXPECT_TRUE(cell.isNull());
                continue;
            }
            EXPECT_FALSE(title.isNull()) << column;
            EXPECT_EQ(title.left(), cell.left()) << column;
            EXPECT_EQ(title.right(), cell.right()) << column;
        }
        const QWidget* rows = table.list()->viewport();
        // QRect::right() is the last pixel inside, so 1 is added to reach the cell's outer edge
        // before the 14 px gap. The viewport's right edge is mapped into the table's coordinates,
        // because that is where rowColumn measures.
        EXPECT_EQ(table.rowColumn(0, Table::actionsColumn).right() + 1 + 14, rows->mapTo(&table, QPoint(rows->width(), 0)).x());
    }
}

// The Edit button shows the pencil and the word in the user's language, all
// of it inside the actions column.
TEST(ContactTable, TheEditButtonShowsItsLabel)
{
    using Table = BusinessContactsTableDesktop;
    for (const bool spanish : {false, true}) {
        SCOPED_TRACE(spanish ? "es" : "en");
        CustomLocalizationsDelegate().load(spanish ? AppLocale::spanish() : AppLocale::english());
        Table table({});
        table.resize(900, 400);
        table.setContacts({threePhoneContact()});
        table.show();
        ASSERT_TRUE(waitUntil([&] { return !table.rowColumn(0, Table::actionsColumn).isNull(); }));
        const QRect actions = table.rowColumn(0, Table::actionsColumn);
        // A point 4 px inside the column's right end, where Edit stands as the last button. It is
        // mapped to the viewport because buttonAt expects viewport coordinates.
        const QPoint inside = table.list()->viewport()->mapFrom(&table, QPoint(actions.right() - 4, actions.center().y()));
        const std::optional<RowButton> edit = table.list()->buttonAt(0, inside);
        ASSERT_TRUE(edit.has_value());
        EXPECT_EQ(edit->id, Table::editButton);
        EXPECT_EQ(edit->label, spanish ? QStringLiteral("Editar") : QStringLiteral("Edit"));
        // 10 px inside on both ends, the 14-px pencil and a gap before the word.
        const int needed = 10 + 14 + QFontMetrics(KitFont::font(12.5, 600)).horizontalAdvance(edit->label) + 10;
        // Strictly greater, so at least one pixel is left over for the gap between pencil and
        // word.
        EXPECT_GT(edit->rect.width(), needed);
        // The button's rectangle is relative to the viewport and the column's to the table, so it
        // is moved before the two are compared.
        const QRect inTable = edit->rect.translated(table.list()->viewport()->mapTo(&table, QPoint(0, 0)));
        EXPECT_TRUE(actions.contains(inTable)) << inTable.x() << " " << inTable.width();
    }
    // The loaded language holds for the whole process, so English is put back for the tests that
    // follow.
    CustomLocalizationsDelegate().load(AppLocale::english());
}

namespace {

// Each test gets a fresh registry and a navigator whose bottom page is caller. Pages under test
// are pushed from caller, which stays in place to receive their results.
class ContactsPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        nav.resize(1000, 760);
        caller = new QWidget();
        nav.push(caller);
        nav.show();
    }
    void TearDown() override
    {
        // A message may still be showing when a test ends; it is dismissed here while the
        // navigator still exists, as the members are destroyed only after TearDown.
        if (SnackBarView* view = SnackBarView::shownIn(&nav)) view->dismiss();
    }

    // Declared before nav so that it is destroyed after it: the fakes and the injector are still
    // there while the navigator goes.
    ContactPagesRegistry registry;
    AppNavigator nav;
    QWidget* caller = nullptr;
};

}  // namespace

// The refresh starts the business contacts again at page 1 for the same
// terms; scrolling asks for the next page with the terms kept.
TEST_F(ContactsPageTest, RefreshRestartsAtThefirstPage)
{
    auto* page = new CallContactsPage();
    NavigationUtils::push(caller, page);
    ASSERT_EQ(registry.contacts->lists.size(), 1u);
    registry.contacts->lists.front().answer(Result<QList<QuorvixContact>>::success({threePhoneContact()}));
    registry.contacts->lists.clear();

    // The typed "+1305" is sent as "305", since the first two characters are dropped.
    page->searchText()->setText(QStringLiteral("+1305"));
    page->applyFilter();
    ASSERT_EQ(registry.contacts->lists.size(), 1u);
    EXPECT_EQ(registry.contacts->lists.front().terms, QStringLiteral("305"));
    registry.contacts->lists.front().answer(Result<QList<QuorvixContact>>::success({threePhoneContact()}));
    registry.contacts->lists.clear();

    // Opening the page and applying the filter may have restarted the list already, so only the
    // difference made by the refresh is checked.
    const int restartsBefore = registry.contacts->restarts;
    QFuture<void> done = page->refresh();
    EXPECT_EQ(registry.contacts->restarts, restartsBefore + 1);
    ASSERT_EQ(registry.contacts->lists.size(), 1u);
    EXPECT_EQ(registry.contacts->lists.front().terms, QStringLiteral("305"));
    // The future stays open while the request waits and is finished as soon as the answer arrives,
    // even when that answer holds no contacts.
    EXPECT_FALSE(done.isFinished());
    registry.contacts->lists.front().answer(Result<QList<QuorvixContact>>::success({}));
    EXPECT_TRUE(done.isFinished());
}

// Business contacts that could not load say why in the table's place, with
// no message besides, and load again from page 1 once the service answers;
// a further page that cannot load over the rows says so.
TEST_F(ContactsPageTest, ContactsThatCouldNotLoadSayWhyAndLoadOnceTheServiceAnswers)
{
    auto* page = new CallContactsPage();
    NavigationUtils::push(caller, page);
    const AppError refused = AppError::of(SocketException(QStringLiteral("Connection refused")));
    ASSERT_EQ(registry.contacts->lists.size(), 1u);
    registry.contacts->lists.front().answer(Result<QList<QuorvixContact>>::error(refused));
    registry.contacts->lists.clear();
    EXPECT_TRUE(page->businessFailureShown());
    EXPECT_TRUE(page->businessTable()->isHidden());
    EXPECT_EQ(SnackBarView::shownIn(&nav), nullptr);

    const int restarts = registry.contacts->restarts;
    // A silent service must not set off a reload; only the later answer does, with one restart and
    // one request.
    registry.quality->serviceSilent();
    EXPECT_TRUE(registry.contacts->lists.empty());
    registry.quality->serviceAnswers();
    ASSERT_EQ(registry.contacts->lists.size(), 1u);
    EXPECT_EQ(registry.contacts->restarts, restarts + 1);
    registry.contacts->lists.front().answer(Result<QList<QuorvixContact>>::success({threePhoneContact()}));
    registry.contacts->lists.clear();
    EXPECT_FALSE(page->businessFailureShown());
    EXPECT_FALSE(page->businessTable()->isHidden());
    EXPECT_EQ(page->businessTable()->list()->model()->rowCount(), 1);

    // Stands in for scrolling to the last row, which asks for a further page.
    emit page->businessTable()->reachedEnd();
    ASSERT_EQ(registry.contacts->lists.size(), 1u);
    registry.contacts->lists.front().answer(Result<QList<QuorvixContact>>::error(refused));
    // Failing here differs from failing on the first page: the loaded row stays, the failure panel
    // stays away and the reason appears as a passing message.
    EXPECT_EQ(page->businessTable()->list()->model()->rowCount(), 1);
    EXPECT_FALSE(page->businessFailureShown());
    EXPECT_NE(SnackBarView::shownIn(&nav), nullptr);
}

// A contact saved anywhere (its history page, a call row) shows its new
// name in the table at once, without another page being asked for; the
// other rows stay as they were.
TEST_F(ContactsPageTest, ASavedContactsRowShowsItsNewNameAtOnce)
{
    auto* page = new CallContactsPage();
    NavigationUtils::push(caller, page);
    // Shares its phones and family name with the first contact and differs in uuid and given name,
    // so an update matched on anything but the uuid could touch the wrong row.
    QuorvixContact other = threePhoneContact();
    other.contactUuid = QStringLiteral("other");
    other.contactNameGiven = QStringLiteral("Olga");
    registry.contacts->lists.front().answer(Result<QList<QuorvixContact>>::success({threePhoneContact(), other}));
    registry.contacts->lists.clear();
    // Reads the model on each call, so the same helper gives the name before and after the update.
    const auto name = [&](int row) { return page->businessTable()->list()->model()->index(row, 0).data().toString(); };
    const QString olga = name(1);

    QuorvixContact saved = threePhoneContact();
    saved.contactNameGiven = QStringLiteral("Renamed");
    registry.contacts->updated.add(saved);
    EXPECT_EQ(name(0), saved.displayName());
    EXPECT_EQ(name(1), olga);
    EXPECT_TRUE(registry.contacts->lists.empty());

    // A contact the table does not show changes nothing.
    QuorvixContact stranger = threePhoneContact();
    stranger.contactUuid = QStringLiteral("stranger");
    registry.contacts->updated.add(stranger);
    EXPECT_EQ(page->businessTable()->list()->model()->rowCount(), 2);
}

// An extension row shows its name over its number; one without a name shows
// the number once.
TEST(ExtensionRows, ShowTheNameAndTheExtensionNumber)
{
    struct Case {
        const char* what;
        Extension extension;
        ExtensionContactWidget::RowTexts texts;
    };
    // Sets only the number and the description, the two fields the row's texts are checked
    // against.
    const auto ext = [](const char* number, const char* description) {
        Extension e;
        e.extension = QString::fromUtf8(number);
        e.description = QString::fromUtf8(description);
        return e;
    };
    // Both fields are trimmed before use: " 1099 " becomes "Ext 1099", and a description of two
    // blanks counts as no name. When the number itself takes the name's place, the second text is
    // empty so that it is not shown twice.
    const Case cases[] = {
        {"named", ext("1001", "Dana Demo"), {QStringLiteral("Dana Demo"), QStringLiteral("Ext 1001")}},
        {"no name: the description is the number", ext("1003", "1003"), {QStringLiteral("1003"), QString()}},
        {"blank name", ext("1004", "  "), {QStringLiteral("1004"), QString()}},
        {"name padded with blanks", ext(" 1099 ", " Front desk "), {QStringLiteral("Front desk"), QStringLiteral("Ext 1099")}},
    };
    for (const Case& c : cases) EXPECT_EQ(ExtensionContactWidget::rowTexts(c.extension), c.texts) << c.what;
}

// Without the call role the rows have no call button; the message button
// follows the texting role; a contact without phones has Edit alone.
TEST_F(ContactsPageTest, RowButtonsFollowTheRoles)
{
    // Set before the page is created, so its rows are built without the call role from the start.
    registry.roles->call = false;
    auto* page = new CallContactsPage();
    NavigationUtils::push(caller, page);
    QuorvixContact noPhone = threePhoneContact();
    noPhone.phones.clear();
    registry.contacts->lists.front().answer(Result<QList<QuorvixContact>>::success({threePhoneContact(), noPhone}));
    BusinessContactsTableDesktop* table = page->businessTable();
    // The lists are compared in order too: message, history, edit. The second contact has no phone
    // to message or look up, which leaves Edit alone.
    EXPECT_EQ(table->rowButtons(0), (QList<int>{BusinessContactsTableDesktop::messageButton,
                                               BusinessContactsTableDesktop::historyButton,
                                               BusinessContactsTableDesktop::editButton}));
    EXPECT_EQ(table->rowButtons(1), QList<int>{BusinessContactsTableDesktop::editButton});
}

// In picker mode nine digits are refused; ten close the sheet with the
// number as shown.
TEST_F(ContactsPageTest, ThePickerClosesWithTheTypedNumber)
{
    // Empty until the page closes, so has_value() tells a refused number from an accepted one.
    std::optional<QVariant> result;
    auto* page = new CallContactsPage(true);
    NavigationUtils::push(caller, page, [&](const QVariant& r) { result = r; });
    ASSERT_NE(page->numberField(), nullptr);
    registry.contacts->lists.front().answer(Result<QList<QuorvixContact>>::success({}));
    QTest::keyClicks(page->numberField()->lineEdit(), QStringLiteral("305555010"));
    page->submitNumber();
    EXPECT_EQ(page->numberField()->errorText(), QStringLiteral("Invalid phone number for USA"));
    EXPECT_FALSE(result.has_value());
    // Adds the tenth digit to the nine already typed. The field shows them as "305-555-0101", and
    // the result carries that form rather than the bare digits.
    QTest::keyClicks(page->numberField()->lineEdit(), QStringLiteral("1"));
    page->submitNumber();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->toMap(), CallContactsBloC::pickerResult(QStringLiteral("305-555-0101")));
}

// The detail page lists the phones that have a number, closes with false
// when nothing was edited, and calls through the call start.
TEST_F(ContactsPageTest, TheDetailPageShowsPhonesCallsAndClosesWithItsEditedFlag)
{
    QuorvixContact contact = threePhoneContact();
    // Makes four phones, of which the fax has no number and is left out, so three are visible.
    contact.phones.append(PhoneNumber{QStringLiteral("fax"), QString()});
    // A label of blanks counts as none. Of the three visible phones only "mobile" and "work" carry
    // a label, which is why three call buttons stand beside two labels below.
    contact.phones[2].phoneLabel = QStringLiteral("  ");
    const auto phones = ContactDetailPage::visiblePhones(BaseContact(contact));
    ASSERT_EQ(phones.size(), 3);
    EXPECT_EQ(phones[0], (QPair<QString, QString>{QStringLiteral("mobile"), QStringLiteral("+13055550101")}));

    registry.roles->texting = false;
    registry.configs->voip = true;
    std::optional<QVariant> result;
    auto* page = new ContactDetailPage(BaseContact(contact));
    NavigationUtils::push(caller, page, [&](const QVariant& r) { result = r; });
    EXPECT_EQ(page->callButtons().size(), 3);
    EXPECT_EQ(page->phoneLabels().size(), 2);
    EXPECT_TRUE(page->callButtons()[1]->isEnabled());
    // Without the texting role the message button is still there, but disabled.
    EXPECT_FALSE(page->messageButtons()[1]->isEnabled());
    // The second button belongs to the work phone, so the journal must name the number ending in
    // 0102. The "count c-7" step carries the contact's uuid.
    page->callButtons()[1]->click();
    EXPECT_TRUE(registry.journal.steps.contains(QStringLiteral("voip call +13055550102")));
    EXPECT_TRUE(registry.journal.steps.contains(QStringLiteral("count c-7")));

    NavigationUtils::maybePop(caller);
    // The result is waited for because closing the page need not be finished when maybePop
    // returns.
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 3000));
    // An explicit false, not an empty value: the caller can tell that the page closed with nothing
    // edited.
    EXPECT_EQ(*result, QVariant(false));
}
