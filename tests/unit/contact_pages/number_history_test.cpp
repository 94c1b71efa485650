/*
 * Checks how call and message history becomes rows, how those rows are loaded and expanded, and
 * how the page of one phone number behaves inside a navigator. The row tests build models by hand
 * and compare the text, the selection and the extra widgets that come out. The load test drives
 * NumberInfoBloC against a fake repository that stores its requests, so the test decides in which
 * order they are answered. The page tests share a fixture with the fakes, a shown AppNavigator and
 * a bottom widget from which pages are pushed. Roles and answers must be set in the fakes before
 * the action that reads them, and a test waits for a sheet or page to go before it opens the next.
 */
#include "contact_pages_fakes.h"

#include "domain/models/history_call_model.h"
#include "domain/models/history_message_model.h"
#include "ui/call_history/block_number_widget.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/notices/snack_bar_view.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/contacts/history_row_widget.h"
#include "ui/contacts/number_info_page.h"
#include "utils/calendar.h"

#include "support/wait.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds a call for the row tests. The defaults give an answered inbound call; destinationNumber
// stays unset, so a case that needs the number fallback has to fill it in afterwards. All calls
// share one uuid, so code that tells rows apart by uuid can't be tested with this helper.
std::shared_ptr<HistoryCallModel> call(std::optional<QString> description, std::optional<QString> extension,
                                       std::optional<QString> callerName, int seconds, bool missed = false,
                                       QString direction = QStringLiteral("inbound"))
{
    auto c = std::make_shared<HistoryCallModel>();
    c->uuid = QStringLiteral("call-1");
    c->destinationDescription = std::move(description);
    c->extension = std::move(extension);
    c->extensionEffectiveCallerIdName = std::move(callerName);
    c->callDuration = seconds;
    c->callMissed = missed;
    c->callDirection = std::move(direction);
    return c;
}

// Builds a message. The status is the text of a number: in the table below "2" gives no extra
// label, "3" gives "Not Delivered" and a null status gives no label either.
std::shared_ptr<HistoryMessageModel> message(std::optional<QString> description, std::optional<QString> number,
                                             QString status)
{
    auto m = std::make_shared<HistoryMessageModel>();
    m->destinationDescription = std::move(description);
    m->destinationNumber = std::move(number);
    m->messageStatusId = std::move(status);
    return m;
}

// One table row: the entry and the line it has to produce. An `extra` of nullopt demands that no
// label exists, which is not the same as an empty one. Messages expect an empty direction.
struct RowCase {
    const char* what;
    std::shared_ptr<const HistoryModel> entry;
    HistoryRowText::Icon icon;
    QString direction;
    QString title;
    QString subtitle;
    std::optional<QString> extra;
};

}  // namespace

TEST(HistoryRows, EachEntryShowsItsLine)
{
    // The expected duration comes from Calendar itself, so the table checks where the duration
    // appears and not how 75 seconds are written.
    const QString duration = Calendar::secondsToDurationString(75);
    // The title of a call falls back step by step: description, then extension and caller name,
    // then the destination number, then a wording chosen by missed state and direction. The
    // extension text moves to the subtitle when a description takes the title, so "Main line" with
    // 101 gives "101 - Front desk · " and the duration below it.
    const std::vector<RowCase> cases{
        {"call without description: the extension text is the title", call(std::nullopt, QStringLiteral("101"),
                                                                          QStringLiteral("Front desk"), 75),
         HistoryRowText::Icon::callDirection, QStringLiteral("inbound"), QStringLiteral("101 - Front desk"), duration,
         std::nullopt},
        {"call with description: the extension text joins the duration",
         call(QStringLiteral("Main line"), QStringLiteral("101"), QStringLiteral("Front desk"), 75),
         HistoryRowText::Icon::callDirection, QStringLiteral("inbound"), QStringLiteral("Main line"),
         QStringLiteral("101 - Front desk · ") + duration, std::nullopt},
        {"call without extension", call(QStringLiteral("Main line"), std::nullopt, std::nullopt, 75),
         HistoryRowText::Icon::callDirection, QStringLiteral("inbound"), QStringLiteral("Main line"), duration,
         std::nullopt},
        {"missed call: the missed icon whatever the direction",
         call(QStringLiteral("Main line"), std::nullopt, std::nullopt, 75, true, QStringLiteral("outbound")),
         HistoryRowText::Icon::callDirection, QStringLiteral("missedCall"), QStringLiteral("Main line"), duration,
         std::nullopt},
        {"delivered message", message(QStringLiteral("Sales"), QStringLiteral("3055550101"), QStringLiteral("2")),
         HistoryRowText::Icon::message, QString(), QStringLiteral("Sales"), QStringLiteral("(305) 555-0101"),
         std::nullopt},
        {"undelivered message without a description: named as a text message",
         message(std::nullopt, std::nullopt, QStringLiteral("3")), HistoryRowText::Icon::message, QString(),
         QStringLiteral("Text message"), QString(), QStringLiteral("Not Delivered")},
        {"message with a blank description", message(QStringLiteral(" "), QStringLiteral("3055550101"), QString()),
         HistoryRowText::Icon::message, QString(), QStringLiteral("Text message"), QStringLiteral("(305) 555-0101"),
         std::nullopt},
        {"extension without a name: the number alone, no dangling dash",
         call(std::nullopt, QStringLiteral("1001"), std::nullopt, 75), HistoryRowText::Icon::callDirection,
         QStringLiteral("inbound"), QStringLiteral("1001"), duration, std::nullopt},
        {"a name without its extension", call(std::nullopt, std::nullopt, QStringLiteral("Front desk"), 75),
         HistoryRowText::Icon::callDirection, QStringLiteral("inbound"), QStringLiteral("Front desk"), duration,
         std::nullopt},
        {"an empty description counts as none", call(QString(), QStringLiteral("101"), QStringLiteral("Front desk"), 75),
         HistoryRowText::Icon::callDirection, QStringLiteral("inbound"), QStringLiteral("101 - Front desk"), duration,
         std::nullopt},
        {"a call naming nobody: the business number it reached", [] {
             // call() has no parameter for the destination number, so the lambda sets it on the
             // finished model. With no other name present, +12125550100 becomes the title in its
             // national form, (212) 555-0100.
             auto c = call(std::nullopt, std::nullopt, std::nullopt, 75);
             c->destinationNumber = QStringLiteral("+12125550100");
             return c;
         }(),
         HistoryRowText::Icon::callDirection, QStringLiteral("inbound"), QStringLiteral("(212) 555-0100"), duration,
         std::nullopt},
        {"an incoming call naming nobody", call(std::nullopt, std::nullopt, std::nullopt, 75),
         HistoryRowText::Icon::callDirection, QStringLiteral("inbound"), QStringLiteral("Incoming call"), duration,
         std::nullopt},
        {"an outgoing call naming nobody",
         call(std::nullopt, std::nullopt, std::nullopt, 75, false, QStringLiteral("outbound")),
         HistoryRowText::Icon::callDirection, QStringLiteral("outbound"), QStringLiteral("Outgoing call"), duration,
         std::nullopt},
        {"a missed call naming nobody", call(std::nullopt, std::nullopt, std::nullopt, 75, true),
         HistoryRowText::Icon::callDirection, QStringLiteral("missedCall"), QStringLiteral("Missed call"), duration,
         std::nullopt},
        {"a call of no known direction naming nobody",
         call(std::nullopt, std::nullopt, std::nullopt, 75, false, QStringLiteral("undefined")),
         HistoryRowText::Icon::callDirection, QStringLiteral("undefined"), QStringLiteral("Call"), duration,
         std::nullopt},
    };
    for (const RowCase& c : cases) {
        // Adds the row's description to a failure message, since the expectations below are the
        // same source lines for all cases.
        SCOPED_TRACE(c.what);
        const HistoryRowText line = HistoryRowText::of(*c.entry);
        EXPECT_EQ(line.icon, c.icon);
        EXPECT_EQ(line.direction, c.direction);
        EXPECT_EQ(line.title, c.title);
        EXPECT_EQ(line.subtitle, c.subtitle);
        EXPECT_EQ(line.extraLabel, c.extra);
    }
}

// Selecting works as a toggle over the whole list: 2 opens row 2, 5 closes it and opens row 5, and
// 5 again leaves nothing open.
TEST(HistoryRows, OneRowAtATimeIsExpanded)
{
    QList<HistoryUIModel> rows;
    // The stored index equals the position in the list, so the indexes collected below can be
    // compared directly with the values passed to select().
    for (int i = 0; i < 6; ++i) rows.append({call(std::nullopt, std::nullopt, std::nullopt, i), i, false});
    // Collects all expanded rows rather than the first one, so a row that wrongly stayed open
    // would show up as a second entry.
    auto expanded = [&] {
        QList<int> out;
        for (const auto& r : rows)
            if (r.expanded) out << r.index;
        return out;
    };
    HistoryUIModel::select(rows, 2);
    EXPECT_EQ(expanded(), QList<int>{2});
    HistoryUIModel::select(rows, 5);
    EXPECT_EQ(expanded(), QList<int>{5});
    HistoryUIModel::select(rows, 5);
    EXPECT_EQ(expanded(), QList<int>{});
}

// An expanded card shows extras that depend on the entry: a record path brings the play and save
// buttons, a message text brings a text part. Without either, hasExtra() is false even though the
// row is expanded.
TEST(HistoryRows, ExpandedCardsAddOnlyWhatTheEntryHas)
{
    auto recorded = call(QStringLiteral("Main"), std::nullopt, std::nullopt, 30);
    recorded->callRecordPath = QStringLiteral("/rec/1.mp3");
    auto plain = call(QStringLiteral("Main"), std::nullopt, std::nullopt, 30);
    auto mmsWithoutText = message(QStringLiteral("Sales"), std::nullopt, QStringLiteral("2"));
    // The type alone must not open an extra part: this mms carries no messageText, so its expanded
    // card stays without one.
    mmsWithoutText->messageType = QStringLiteral("mms");
    auto text = message(QStringLiteral("Sales"), std::nullopt, QStringLiteral("2"));
    text->messageText = QStringLiteral("See you at 5");

    HistoryRowWidget recordedRow({recorded, 0, true}, nullptr);
    EXPECT_NE(recordedRow.playButton(), nullptr);
    EXPECT_NE(recordedRow.saveButton(), nullptr);
    HistoryRowWidget plainRow({plain, 0, true}, nullptr);
    EXPECT_FALSE(plainRow.hasExtra());
    EXPECT_EQ(plainRow.playButton(), nullptr);
    HistoryRowWidget mmsRow({mmsWithoutText, 0, true}, nullptr);
    EXPECT_FALSE(mmsRow.hasExtra());
    HistoryRowWidget textRow({text, 0, true}, nullptr);
    EXPECT_TRUE(textRow.hasExtra());
    // Same entry as textRow, but with the expanded flag off, which shows that the flag and not
    // just the text decides.
    HistoryRowWidget collapsed({text, 0, false}, nullptr);
    EXPECT_FALSE(collapsed.hasExtra());
}

// Every load path needs the texting role, the refresh included: without it
// nothing is asked and the list is empty.
TEST(NumberHistoryLoads, EveryLoadChecksTheTextingRole)
{
    // Declared before the bloc, so it is destroyed after it; the bloc's loads end up in this
    // registry's fake history.
    ContactPagesRegistry registry;
    auto bloc = Injector::instance()->getNewBloc<NumberInfoBloC>();
    registry.roles->texting = false;
    bloc->getHistory(QStringLiteral("3055550101"));
    // The second argument marks a refresh. Both kinds of load are tried without the role, because
    // a check in just one of them would let the other send a request.
    bloc->getHistory(QStringLiteral("3055550101"), true);
    EXPECT_TRUE(registry.history->requests.empty());
    // A refused load still has to publish an empty list. The assertion stops the test before
    // value() is read from a stream that has none.
    ASSERT_TRUE(bloc->historyStream().hasValue());
    EXPECT_TRUE(bloc->historyStream().value().isEmpty());
    EXPECT_FALSE(bloc->isLoading());

    registry.roles->texting = true;
    // The refresh goes first, so it becomes requests[0] and the plain load becomes requests[1].
    // The loading flag can then be seen to stay down after the first and rise after the second.
    bloc->getHistory(QStringLiteral("3055550101"), true);
    EXPECT_FALSE(bloc->isLoading());  // a refresh raises no loading flag
    bloc->getHistory(QStringLiteral("3055550101"));
    EXPECT_TRUE(bloc->isLoading());
    // Two requests in total: the refused loads above added none, and the second load was sent
    // although the first was still unanswered. The indexes used below depend on this count.
    ASSERT_EQ(registry.history->requests.size(), 2u);
    // The older answer arrives last and is dropped.
    registry.history->requests[1].answer(Result<ContactHistoryRepository::History>::success(
        {call(QStringLiteral("A"), std::nullopt, std::nullopt, 1), message(QStringLiteral("B"), std::nullopt, "2")}));
    // This late answer is a success with an empty list. If it were applied, the size check below
    // would find 0 rows instead of 2.
    registry.history->requests[0].answer(Result<ContactHistoryRepository::History>::success({}));
    const QList<HistoryUIModel> rows = bloc->historyStream().value();
    ASSERT_EQ(rows.size(), 2);
    // The bloc numbers the rows by their place in the answer, starting at 0, and leaves them
    // collapsed.
    EXPECT_EQ(rows[0].index, 0);
    EXPECT_EQ(rows[1].index, 1);
    EXPECT_FALSE(rows[1].expanded);
    EXPECT_FALSE(bloc->isLoading());
    bloc->dispose();
}

namespace {

// Gives each page test its own fakes and its own window. The registry is declared before the
// navigator, so it is constructed first and destroyed last, and the fakes still exist while the
// navigator goes away.
class NumberInfoPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed size gives the layout checks the same room on each run.
        nav.resize(1000, 760);
        // The bottom page: tests push from it, pop through it, and wait for it to be on top again.
        caller = new QWidget();
        nav.push(caller);
        nav.show();
    }
    void TearDown() override
    {
        // A test may end while a notice is still shown. It is dismissed here, where nav still
        // exists, because members are destroyed after TearDown.
        if (SnackBarView* view = SnackBarView::shownIn(&nav)) view->dismiss();
    }

    ContactPagesRegistry registry;
    AppNavigator nav;
    QWidget* caller = nullptr;
};

// Opens the block sheet through the page's own action and returns the sheet, or null if none
// appeared. findChild searches the whole window and returns one match, so an earlier sheet must be
// gone before the next call or it could be returned instead.
BlockNumberWidget* openBlockSheet(NumberInfoPage* page, QWidget* window)
{
    page->runAction(NumberInfoPage::Action::block);
    QApplication::processEvents();
    return window->findChild<BlockNumberWidget*>();
}

}  // namespace

// A block made from the sheet closes the page with true (the opener
// reloads); a refused block keeps it open with the reason.
TEST_F(NumberInfoPageTest, ABlockClosesThePageWithTrue)
{
    // Stays empty until the page closes, which separates "still open" from "closed with some
    // value".
    std::optional<QVariant> result;
    NumberInfoPage::Arguments args;
    args.phoneNumber = QStringLiteral("3055550101");
    auto* page = new NumberInfoPage(args);
    NavigationUtils::push(caller, page, [&](const QVariant& r) { result = r; });
    ASSERT_TRUE(page->actions().contains(NumberInfoPage::Action::block));

    // The refusal has to be in place before pressYes(), which makes the request.
    registry.calls->blockAnswer = Result<bool>::error(AppError(QStringLiteral("Number already blocked")));
    BlockNumberWidget* sheet = openBlockSheet(page, &nav);
    ASSERT_NE(sheet, nullptr);
    sheet->description()->setText(QStringLiteral("spam"));
    sheet->pressYes();
    // The fake records number and description joined by " / ", so one comparison covers both
    // arguments.
    EXPECT_EQ(registry.calls->blocked, QStringList{QStringLiteral("3055550101 / spam")});
    EXPECT_FALSE(result.has_value());
    // QPointer turns null when the sheet is deleted. Waiting for that keeps the second
    // openBlockSheet() from finding the first sheet; the raw `sheet` pointer must not be used
    // after this point until it is assigned again.
    QPointer<BlockNumberWidget> first(sheet);
    ASSERT_TRUE(waitUntil([&] { return first.isNull(); }, 3000));

    registry.calls->blockAnswer = Result<bool>::success(true);
    sheet = openBlockSheet(page, &nav);
    ASSERT_NE(sheet, nullptr);
    sheet->description()->setText(QStringLiteral("spam"));
    sheet->pressYes();
    // The page reports its result through the push callback, which may come some turns of the
    // event loop later, so the test waits before it reads the value.
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 3000));
    EXPECT_EQ(*result, QVariant(true));
}

// A blocked number offers Unblock alone, and only with the call-block role;
// a number without a contact offers Add to Contacts.
TEST_F(NumberInfoPageTest, TheMenuFollowsTheBlockStateAndRoles)
{
    // Uses two pages in one test: a blocked number first, then an open one after the first is
    // popped.
    NumberInfoPage::Arguments blocked;
    blocked.phoneNumber = QStringLiteral("3055550101");
    blocked.isBlocked = true;
    blocked.callBlockUuid = QStringLiteral("rule-1");
    auto* page = new NumberInfoPage(blocked);
    NavigationUtils::push(caller, page);
    EXPECT_EQ(page->actions(), QList<NumberInfoPage::Action>{NumberInfoPage::Action::unblock});
    EXPECT_EQ(page->toolbarHeight(), 68);
    // The role changes while the page is already open. The next call to actions() has to see it,
    // so the list can't be computed once and kept.
    registry.roles->callBlock = false;
    EXPECT_TRUE(page->actions().isEmpty());
    EXPECT_FALSE(page->hasMoreActions());
    NavigationUtils::pop(caller);

    NumberInfoPage::Arguments open;
    open.phoneNumber = QStringLiteral("3055550101");
    auto* plain = new NumberInfoPage(open);
    NavigationUtils::push(caller, plain);
    // QList comparison includes the order, so this also fixes the menu order. Block is absent
    // because the callBlock role was switched off above and stays off for this second page.
    EXPECT_EQ(plain->actions(), (QList<NumberInfoPage::Action>{NumberInfoPage::Action::call,
                                                                NumberInfoPage::Action::message,
                                                                NumberInfoPage::Action::contact}));
    // A bare number gets the lower toolbar, 56 against 68 for the blocked one above.
    EXPECT_EQ(plain->toolbarHeight(), 56);
}

namespace {

// The header never lets the name touch the sheet's top edge, nor the last
// line (number or badges) its bottom, whatever it shows.
TEST_F(NumberInfoPageTest, TheHeaderKeepsItsTextsOffTheSheetEdges)
{
    // Two independent flags, so the table covers all four combinations of contact and block.
    struct Case {
        const char* name;
        bool business;
        bool blocked;
    };
    const Case cases[] = {{"business contact", true, false},
                          {"blocked number", false, true},
                          {"blocked business contact", true, true},
                          {"bare number", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NumberInfoPage::Arguments args;
        args.phoneNumber = QStringLiteral("+13055550101");
        if (c.business) args.contact = BaseContact(threePhoneContact());
        args.isBlocked = c.blocked;
        if (c.blocked) args.callBlockUuid = QStringLiteral("rule-1");
        auto* page = new NumberInfoPage(args);
        NavigationUtils::push(caller, page);
        // The toolbar is reached as the parent of the title, so the title must remain its direct
        // child for the geometry below to hold.
        QWidget* toolbar = page->titleText()->parentWidget();
        // Geometry means little before the page is shown and laid out. The test waits until the
        // toolbar has reached the height that the page asks for.
        ASSERT_TRUE(waitUntil([&] { return page->isVisible() && toolbar->height() >= page->toolbarHeight(); }, 3000));
        QApplication::processEvents();
        // The lowest text the header shows.
        int lowest = page->titleText()->geometry().bottom();
        // Looks at direct children alone, because geometry() is relative to the parent and deeper
        // widgets would use other coordinates. Hidden badges don't count, and the more button is
        // left out as it is no text line.
        for (QWidget* w : toolbar->findChildren<QWidget*>())
            if (w->isVisibleTo(toolbar) && w->parentWidget() == toolbar && w != page->moreButton())
                lowest = std::max(lowest, w->geometry().bottom());
        const int top = page->titleText()->mapTo(page, QPoint(0, 0)).y();
        EXPECT_GE(top, 8) << "the name " << top << " px below the sheet's top edge";
        // QRect::bottom() is the last row inside the rectangle, so the toolbar's own last row is
        // height - 1. With a height of 68 and a lowest row of 59, the gap is 68 - 1 - 59 = 8,
        // which just passes.
        EXPECT_GE(toolbar->height() - 1 - lowest, 8) << "the last line " << toolbar->height() - 1 - lowest
                                                     << " px above the header's bottom";
        EXPECT_EQ(toolbar->mapTo(page, QPoint(0, 0)).y(), 0) << "the header starts at the sheet's top";
        NavigationUtils::pop(page);
        // The next round pushes from `caller` again, so the popped page has to be off the top
        // first.
        ASSERT_TRUE(waitUntil([&] { return nav.top() == caller; }, 3000));
    }
}

}  // namespace
