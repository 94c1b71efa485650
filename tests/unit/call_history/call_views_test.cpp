/*
 * Checks the pieces the call lists are made of, from the plain rules up to live widgets. Icon
 * choice, row names, buttons and menus are functions of their input and are compared with tables.
 * The tab bar is tested through the TabController it shares with a second bar, and the block sheet
 * through the navigator, which hands its result back to a callback. The list view tests put model,
 * delegate and view together and click where the view says a button lies.
 */
#include "support/fakes/call_list_fakes.h"
#include "support/wait.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_segmented_control.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/base/list_view/list_rows_model.h"
#include "ui/base/list_view/row_list_view.h"
#include "ui/call_history/block_number_widget.h"
#include "ui/call_history/call_direction_icon.h"
#include "ui/call_history/call_history_row_delegate.h"
#include "ui/call_history/call_row_actions.h"
#include "ui/call_history/call_row_name.h"
#include "ui/call_history/call_tabs_bar.h"
#include "ui/call_history/tab_controller.h"
#include "ui/common/navigation/app_navigator.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(CallDirectionIcon, ChoosesTheAssetAndColourByTheExactDirection)
{
    const struct {
        const char* direction;
        const char* asset;
        // Names a colour of the theme and not a colour value, so the comparison holds whatever
        // palette is in use.
        QuorvixColors::Slot slot;
    } table[] = {
        {"missedCall", "res/assets/images/call_dir_missed.svg", &QuorvixColors::error},
        {"inbound", "res/assets/images/call_dir_incoming.svg", &QuorvixColors::success},
        {"outbound", "res/assets/images/call_dir_outgoing.svg", &QuorvixColors::primary},
        {"local", "res/assets/images/call_dir_internal.svg", &QuorvixColors::highlight},
        {"undefined", "res/assets/images/call_dir_unknown.svg", &QuorvixColors::textSecondary},
        {"Inbound", "res/assets/images/call_dir_unknown.svg", &QuorvixColors::textSecondary},
        {"", "res/assets/images/call_dir_unknown.svg", &QuorvixColors::textSecondary},
    };
    // The match is exact, capitals included: "inbound" gets the incoming arrow, whereas "Inbound",
    // like an empty text, falls to the unknown icon.
    for (const auto& row : table) {
        const QString direction = QString::fromLatin1(row.direction);
        EXPECT_EQ(CallDirectionIcon::assetFor(direction), QString::fromLatin1(row.asset)) << row.direction;
        EXPECT_EQ(CallDirectionIcon::colorSlotFor(direction), row.slot) << row.direction;
    }
}

TEST(CallDirectionIcon, PaintsTheAssetInTheDirectionsColourOnly)
{
    CallDirectionIcon icon(QStringLiteral("missedCall"));
    ASSERT_EQ(icon.size(), QSize(20, 20));
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    CallDirectionIcon::paint(p, QRectF(0, 0, 20, 20), QStringLiteral("missedCall"), &icon);
    // Painting has to be finished before the pixels are read.
    p.end();
    const QColor error = QuorvixColorsX::colors(&icon).error;
    int drawn = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const QColor px = image.pixelColor(x, y);
            // Edge pixels are partly transparent, and rounding in the premultiplied format can
            // shift their colour, so only nearly opaque ones are compared.
            if (px.alpha() < 250) continue;
            ++drawn;
            EXPECT_EQ(px.rgb(), error.rgb());
        }
    }
    // Without this a blank image would pass, since the loop would have compared nothing.
    EXPECT_GT(drawn, 10);
}

TEST(CallRowName, PrefersTheContactThenTheCallerIdThenTheNumberAndCutsLongNames)
{
    const std::optional<QString> none;
    // Up to 23 characters a name is shown whole; from 24 on it is cut to the first 20 plus three
    // dots. The name ending in w has 23 and stays, the one ending in x has 24 and is cut after t.
    // "Ana " with twenty emojis also counts 24 and keeps sixteen of them. An empty caller id
    // counts as none, and a short extension such as 1001 is not formatted.
    const struct {
        std::optional<QString> contact;
        std::optional<QString> callerId;
        const char* number;
        const char* shown;
    } table[] = {
        {QStringLiteral("Ana Ruiz"), QStringLiteral("ACME"), "3055550142", "Ana Ruiz"},
        {none, QStringLiteral("ACME Corp"), "3055550142", "ACME Corp"},
        {none, QString(), "3055550142", "(305) 555-0142"},
        {none, none, "3055550142", "(305) 555-0142"},
        {none, none, "1001", "1001"},
        {QStringLiteral("Abcdefghijklmnopqrstuvw"), none, "", "Abcdefghijklmnopqrstuvw"},
        {QStringLiteral("Abcdefghijklmnopqrstuvwx"), none, "", "Abcdefghijklmnopqrst..."},
        // Characters, not UTF-16 units: an emoji is never cut in half.
        {QStringLiteral("Ana 😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀"), none, "",
         "Ana 😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀..."},
        {none, none, "", ""},
    };
    for (const auto& row : table)
        EXPECT_EQ(callRowName(row.contact, row.callerId, QString::fromUtf8(row.number)), QString::fromUtf8(row.shown))
            << row.number;
}

using B = CallRowButton;
using M = CallRowMenuEntry;

TEST(CallRowActions, FollowTheBlockStateAndTheRoles)
{
    const struct {
        const char* name;
        // Filled by position: blocked, has a contact, has a recording, is a voicemail.
        CallRowFacts facts;
        bool call, texting, callBlock;
        // A missing role and a block act differently on the buttons: without the role the button
        // is absent, on a blocked row it is present but off. Play and download come last, and a
        // block leaves them on.
        QList<CallRowButtonSpec> buttons;
        // The menu has no disabled entries, so a block removes call, message and the contact entry
        // altogether. Without the call-block role the unblock entry goes too, and only the history
        // is left.
        QList<CallRowMenuEntry> menu;
    } table[] = {
        {"every role, a contact", {false, true, false, false}, true, true, true,
         {{B::call, true}, {B::message, true}, {B::history, true}, {B::menu, true}},
         {M::editContact, M::message, M::block, M::history, M::call}},
        {"blocked", {true, false, false, false}, true, true, true,
         {{B::call, false}, {B::message, false}, {B::history, true}, {B::menu, true}},
         {M::unblock, M::history}},
        {"blocked without the call-block role", {true, false, false, false}, true, true, false,
         {{B::call, false}, {B::message, false}, {B::history, true}, {B::menu, true}},
         {M::history}},
        {"a recording", {false, false, true, false}, true, false, false,
         {{B::call, true}, {B::history, true}, {B::menu, true}, {B::play, true}, {B::download, true}},
         {M::addContact, M::history, M::call}},
        {"no call role", {false, false, false, false}, false, true, true,
         {{B::message, true}, {B::history, true}, {B::menu, true}},
         {M::addContact, M::message, M::block, M::history}},
        {"a blocked voicemail plays", {true, true, false, true}, true, true, true,
         {{B::call, false}, {B::message, false}, {B::history, true}, {B::menu, true}, {B::play, true},
          {B::download, true}},
         {M::unblock, M::history}},
    };
    for (const auto& row : table) {
        // Made anew for each row, so no role carries over from the row before.
        FakeAccessManager roles;
        roles.call = row.call;
        roles.texting = row.texting;
        roles.callBlock = row.callBlock;
        EXPECT_EQ(callRowButtons(row.facts, roles), row.buttons) << row.name;
        EXPECT_EQ(callRowMenu(row.facts, roles), row.menu) << row.name;
    }
}

TEST(CallTabsBar, ChoosingMovesTheControllerAndAlwaysReports)
{
    TabController controller(2);
    QList<int> reported;
    CallTabsBar bar(&controller, {{[] { return QStringLiteral("Recents"); }}, {[] { return QStringLiteral("Voicemail"); }}},
                    [&](int index) { reported << index; });
    QSignalSpy moved(&controller, &TabController::indexChanged);
    // Tab 0 is already in front: the controller has no change to signal, yet the callback still
    // gets its report, as the list of 0 and 1 below shows.
    bar.select(0);
    EXPECT_EQ(moved.size(), 0);
    bar.select(1);
    EXPECT_EQ(controller.index(), 1);
    EXPECT_EQ(moved.size(), 1);
    EXPECT_EQ(reported, (QList<int>{0, 1}));
    EXPECT_EQ(bar.segments()->labels(), (QStringList{"Recents", "Voicemail"}));
    // A change made elsewhere moves the selection.
    controller.animateTo(0);
    EXPECT_EQ(bar.segments()->selectedIndex(), 0);

    // A second bar on the same controller, without a callback. Choosing in it must work all the
    // same, and the first bar must follow.
    CallTabsBar quiet(&controller, {{[] { return QStringLiteral("A"); }}, {[] { return QStringLiteral("B"); }}});
    quiet.select(1);
    EXPECT_EQ(controller.index(), 1);
    EXPECT_EQ(bar.segments()->selectedIndex(), 1);
}

class BlockSheetTest : public ::testing::Test {
protected:
    AppNavigator nav;
    QWidget* home = new QWidget();
    QStringList blocked;
    // Three outcomes are kept apart: no value while the sheet is open, a true or false after yes
    // or no, and an invalid QVariant when it was closed without an answer.
    std::optional<QVariant> result;
    BlockNumberWidget* sheet = nullptr;

    void SetUp() override
    {
        nav.resize(900, 700);
        nav.push(home);
        nav.show();
        sheet = new BlockNumberWidget([this](const QString& d) { blocked << d; });
        nav.pushBottomSheet(sheet, [] { return QColor(Qt::transparent); },
                            [this](const QVariant& r) { result = r; });
    }
};

TEST_F(BlockSheetTest, YesWithoutADescriptionShowsTheRequiredTextAndStays)
{
    sheet->pressYes();
    EXPECT_TRUE(blocked.isEmpty());
    EXPECT_TRUE(sheet->descriptionField()->errorText().has_value());
    EXPECT_FALSE(result);
    // The home page and the sheet: the sheet has not been closed.
    EXPECT_EQ(nav.depth(), 2);
}

TEST_F(BlockSheetTest, YesHandsTheDescriptionOnceAndClosesWithTrue)
{
    sheet->description()->setText(QStringLiteral("Robocalls"));
    sheet->pressYes();
    // A list of exactly one entry, so handing the description over twice would fail too.
    EXPECT_EQ(blocked, QStringList{"Robocalls"});
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, QVariant(true));
}

TEST_F(BlockSheetTest, NoAndCloseNeverBlock)
{
    sheet->description()->setText(QStringLiteral("Robocalls"));
    sheet->pressNo();
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, QVariant(false));
    // Cleared so that the answer of the first sheet cannot pass for that of the second.
    result.reset();
    // The first sheet has been answered, so closing is tried on a new one, and the pointer moves
    // on to it.
    sheet = new BlockNumberWidget([this](const QString& d) { blocked << d; });
    nav.pushBottomSheet(sheet, [] { return QColor(Qt::transparent); }, [this](const QVariant& r) { result = r; });
    sheet->pressClose();
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->isValid());
    EXPECT_TRUE(blocked.isEmpty());
}

// A list of three call rows, the second blocked, in a real view.
class RowListViewTest : public ::testing::Test {
protected:
    ListRowsModel<int> model;
    FakeAccessManager roles;
    // The row number alone decides the content, not the integers in the model. Buttons are worked
    // out at each call from the roles, and only row 1 is blocked.
    CallHistoryRowDelegate delegate{[this](int row) {
        CallHistoryRow r;
        r.name = QStringLiteral("Caller %1").arg(row);
        r.time = QStringLiteral("10:00");
        r.buttons = callRowButtons({row == 1, false, false, false}, roles);
        return r;
    }};
    // Declared last and so destroyed first, while the model and delegate it points to still exist.
    RowListView view;

    void SetUp() override
    {
        model.setRows({0, 1, 2});
        view.setModel(&model);
        view.setRowDelegate(&delegate);
        view.resize(700, 300);
        view.show();
        // The clicks need button positions that are laid out, so the window must really be on
        // screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // Gives an invalid rectangle if the row has no such button. Its centre would send a click
    // somewhere unrelated, so the caller should check it first.
    QRect buttonRect(int row, CallRowButton id)
    {
        for (const RowButton& b : view.buttonsOf(row))
            if (b.id == static_cast<int>(id)) return b.rect;
        return {};
    }
};

TEST_F(RowListViewTest, AClickOnAButtonIsTheButtonsAndElsewhereTheRows)
{
    QSignalSpy rows(&view, &RowListView::rowClicked);
    QSignalSpy buttons(&view, &RowListView::buttonClicked);
    const QRect call = buttonRect(0, CallRowButton::call);
    ASSERT_TRUE(call.isValid());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, call.center());
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons.at(0).at(0).toInt(), 0);
    EXPECT_EQ(buttons.at(0).at(1).toInt(), static_cast<int>(CallRowButton::call));
    EXPECT_EQ(rows.size(), 0);

    // The point lies near the left edge, over the row's text and clear of its buttons, at the
    // height of the third row's middle.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(60, view.visualRect(model.index(2)).center().y()));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).at(0).toInt(), 2);
}

TEST_F(RowListViewTest, ADisabledButtonDoesNothing)
{
    QSignalSpy rows(&view, &RowListView::rowClicked);
    QSignalSpy buttons(&view, &RowListView::buttonClicked);
    // A click on a disabled button is swallowed: it must not fall through and count as a click on
    // the row, which would open something the user did not aim at.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, buttonRect(1, CallRowButton::call).center());
    EXPECT_EQ(buttons.size(), 0);
    EXPECT_EQ(rows.size(), 0);
    EXPECT_FALSE(view.clickButton(1, static_cast<int>(CallRowButton::message)));
    EXPECT_TRUE(view.clickButton(1, static_cast<int>(CallRowButton::history)));
}

TEST_F(RowListViewTest, ReportsTheEndOfALongList)
{
    QList<int> many;
    for (int i = 0; i < 40; ++i) many << i;
    model.setRows(many);
    // Lets the view take in the forty rows before it is scrolled; they do not fit in its 300
    // pixels, so there is an end to reach.
    QCoreApplication::processEvents();
    QSignalSpy end(&view, &RowListView::reachedEnd);
    view.scrollToBottom();
    EXPECT_GE(end.size(), 1);
    EXPECT_TRUE(RowListView::atScrollEnd(100, 100));
    EXPECT_FALSE(RowListView::atScrollEnd(99, 100));
    // A position of 0 with a maximum of 0 means that nothing can be scrolled, and that does not
    // count as having reached the end.
    EXPECT_FALSE(RowListView::atScrollEnd(0, 0));
}

}  // namespace
