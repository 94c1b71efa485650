/*
 * Exercises a stack of pages, sheets and bottom popups, checking what is on top, how deep the
 * stack is, and what becomes of pages that leave it. Every fixture test starts with a home page at
 * depth 1 in a 1200 by 800 navigator, then opens and closes further pages through NavigationUtils
 * or showQModalBottomSheet2. The stack changes at once on a push or pop, while showing and
 * deleting the views takes longer, so tests read the depth directly but wait for visibility and
 * for guarded pointers to become null.
 */
#include "support/wait.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/desktop_bottom_sheet_view.h"
#include "ui/common/navigation/desktop_sheet_route.h"
#include "ui/common/navigation/desktop_sheet_view.h"
#include "ui/common/navigation/desktop_wide_sheet.h"
#include "ui/common/navigation/navigation_utils.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Has no code of its own: the extra base class alone marks the page as wanting the wider sheet.
class WidePage : public QWidget, public DesktopWideSheet {};

// A page with a text field; it refuses to close while `refuse` is set.
class FormPage : public QWidget {
public:
    FormPage()
    {
        auto* l = new QVBoxLayout(this);
        field = new QLineEdit(this);
        l->addWidget(field);
    }
    QLineEdit* field;
    bool refuse = false;
    // Counts how often the page was asked to close, which tells a refused request apart from one
    // that never reached the page.
    int closeAsks = 0;

protected:
    // Accepting or ignoring the event is the page's answer to the request. Both branches set it
    // explicitly, so the result doesn't rest on the event's initial state.
    void closeEvent(QCloseEvent* e) override
    {
        ++closeAsks;
        if (refuse) e->ignore();
        else e->accept();
    }
};

class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        nav.resize(1200, 800);
        home = new FormPage();
        nav.push(home);
        nav.show();
    }

    // Null when the top view is not a sheet, for example when only the home page is left.
    DesktopSheetView* topSheet() const { return qobject_cast<DesktopSheetView*>(nav.topView()); }

    // Waits until the card is visible, because input sent earlier could miss it. A null sheet
    // gives false instead of a crash.
    bool opened(DesktopSheetView* sheet) const
    {
        return waitUntil([sheet] { return sheet && sheet->card()->isVisible(); });
    }

    AppNavigator nav;
    FormPage* home = nullptr;
};

// The sheet takes its maximum width from the page it holds, not from the sheet below: a normal
// page pushed from a wide one still gets 540.
TEST_F(NavigationTest, SheetWidthFollowsThePageKind)
{
    auto* wide = new WidePage();
    NavigationUtils::push(home, wide);
    ASSERT_NE(topSheet(), nullptr);
    EXPECT_EQ(topSheet()->maxWidth(), 780);
    ASSERT_TRUE(opened(topSheet()));
    EXPECT_EQ(topSheet()->card()->width(), 780);
    EXPECT_EQ(topSheet()->card()->height(), 640);

    auto* normal = new FormPage();
    NavigationUtils::push(wide, normal);
    EXPECT_EQ(topSheet()->maxWidth(), 540);
    ASSERT_TRUE(opened(topSheet()));
    // Centred in the window: (1200 - 540) / 2 = 330 from the left and (800 - 640) / 2 = 80 from
    // the top.
    EXPECT_EQ(topSheet()->card()->geometry(), QRect((1200 - 540) / 2, (800 - 640) / 2, 540, 640));
}

TEST(SheetGeometryTest, ShrinksToTheRoomLeftInASmallWindow)
{
    // Too small for the full card, so margins of 32 at the sides and 28 above and below decide:
    // 500 - 64 = 436 and 400 - 56 = 344.
    EXPECT_EQ(DesktopSheetView::cardGeometry(QRect(0, 0, 500, 400), 540), QRect(32, 28, 436, 344));
    EXPECT_EQ(DesktopSheetView::cardGeometry(QRect(0, 0, 2000, 1000), 780), QRect(610, 180, 780, 640));
    // The margins alone exceed this window (40 - 64 and 30 - 56 are negative), and the size must
    // stop at zero.
    EXPECT_EQ(DesktopSheetView::cardGeometry(QRect(0, 0, 40, 30), 540).size(), QSize(0, 0));
}

// With three entries on the stack, one Escape removes one entry. The page below must not even be
// asked, and the home page can't be closed this way.
TEST_F(NavigationTest, EscapeClosesOnlyTheTopSheet)
{
    auto* first = new FormPage();
    auto* second = new FormPage();
    NavigationUtils::push(home, first);
    // Kept now, because topSheet() returns the second sheet after the next push.
    auto* firstSheet = topSheet();
    NavigationUtils::push(first, second);
    ASSERT_TRUE(opened(topSheet()));
    ASSERT_EQ(nav.depth(), 3);

    QTest::keyClick(second->field, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(nav.depth(), 3) << "only a bare Escape closes";

    QTest::keyClick(second->field, Qt::Key_Escape);
    EXPECT_EQ(nav.depth(), 2);
    EXPECT_EQ(nav.top(), first);
    EXPECT_EQ(first->closeAsks, 0);

    // Sent to the sheet itself this time, so closing doesn't depend on a field inside the page
    // having the key.
    QTest::keyClick(firstSheet, Qt::Key_Escape);
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(nav.top(), home);

    QTest::keyClick(home->field, Qt::Key_Escape);
    EXPECT_EQ(nav.depth(), 1) << "the first page stays";
}

// Escape and maybePop both put the question to the page. Two refusals count as two requests and
// leave the depth at 2; once the page agrees, the same call closes it.
TEST_F(NavigationTest, APageThatRefusesToCloseStaysOpen)
{
    auto* page = new FormPage();
    page->refuse = true;
    NavigationUtils::push(home, page);
    ASSERT_TRUE(opened(topSheet()));

    QTest::keyClick(page->field, Qt::Key_Escape);
    EXPECT_FALSE(NavigationUtils::maybePop(page));
    EXPECT_EQ(nav.depth(), 2);
    EXPECT_EQ(page->closeAsks, 2);

    page->refuse = false;
    EXPECT_TRUE(NavigationUtils::maybePop(page));
    EXPECT_EQ(nav.depth(), 1);
}

TEST_F(NavigationTest, ClickingTheDimmedAreaDoesNothing)
{
    auto* page = new FormPage();
    NavigationUtils::push(home, page);
    ASSERT_TRUE(opened(topSheet()));
    // The card starts at (330, 80), so this point lies on the dimmed area. A sheet stays open
    // here, unlike the bottom popup tested below.
    QTest::mouseClick(topSheet(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(nav.depth(), 2);
    EXPECT_EQ(nav.top(), page);
}

// The callback runs once per closed sheet, whichever way it closes. A pop with a value passes it
// on, while Escape delivers an invalid QVariant.
TEST_F(NavigationTest, ASheetsResultReachesItsCaller)
{
    QVariant result;
    int calls = 0;
    auto* page = new FormPage();
    NavigationUtils::push(home, page, [&](const QVariant& r) {
        result = r;
        ++calls;
    });
    // Called with a field inside the page: any widget within it is enough to find the sheet to
    // close.
    NavigationUtils::pop(page->field, QStringLiteral("saved"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(result.toString(), QStringLiteral("saved"));

    auto* second = new FormPage();
    NavigationUtils::push(home, second, [&](const QVariant& r) {
        result = r;
        ++calls;
    });
    QTest::keyClick(second->field, Qt::Key_Escape);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(result.isValid()) << "closed without a value";
}

// The callback belongs to the caller's lifetime. The caller is deleted while the sheet is still
// open, and closing the sheet later must not run code that may refer to it.
TEST_F(NavigationTest, ACallerThatIsGoneHearsNothing)
{
    auto* caller = new QWidget(home);
    bool called = false;
    auto* page = new FormPage();
    NavigationUtils::push(caller, page, [&](const QVariant&) { called = true; });
    delete caller;
    NavigationUtils::pop(page, 1);
    EXPECT_FALSE(called);
}

// Right after the pop the sheet still exists and reports that it is closing. The guarded pointers
// then show that both the view and its page are deleted, so callers must not keep plain pointers
// to them.
TEST_F(NavigationTest, AClosedSheetIsReleasedAfterItsTransition)
{
    QPointer<FormPage> page = new FormPage();
    NavigationUtils::push(home, page);
    QPointer<DesktopSheetView> sheet = topSheet();
    NavigationUtils::pop(page);
    EXPECT_TRUE(sheet->closing());
    EXPECT_TRUE(waitUntil([&] { return sheet.isNull() && page.isNull(); }));
}

// Starts with home and two sheets. The new page replaces all three, including the home page passed
// as the last argument, and stands as a full page even though the call came from inside a sheet.
TEST_F(NavigationTest, PushAndRemoveUntilLeavesOnePage)
{
    auto* sheetPage = new FormPage();
    NavigationUtils::push(home, sheetPage);
    auto* inner = new FormPage();
    NavigationUtils::push(sheetPage, inner);
    // A guarded copy, since the plain `home` pointer dangles once the page has been deleted.
    QPointer<QWidget> oldHome = home;

    auto* signIn = new FormPage();
    EXPECT_TRUE(NavigationUtils::pushAndRemoveUntil(inner, signIn, home));
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(nav.top(), signIn);
    EXPECT_EQ(nav.topKind(), AppNavigator::RouteKind::Page);
    EXPECT_TRUE(signIn->isVisible());
    // This page would accept a close request, so the false comes from its being the only one left.
    EXPECT_FALSE(NavigationUtils::maybePop(signIn)) << "no earlier page can be reached with back";
    EXPECT_TRUE(waitUntil([&] { return oldHome.isNull(); }));
}

// The depth stays at 1 because one page takes the place of another. The old page is released
// afterwards, which the guarded pointer shows.
TEST_F(NavigationTest, PushReplacementSwapsTheCurrentPage)
{
    QPointer<QWidget> oldHome = home;
    auto* next = new FormPage();
    EXPECT_TRUE(NavigationUtils::pushReplacement(home, next));
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(nav.top(), next);
    EXPECT_TRUE(waitUntil([&] { return oldHome.isNull(); }));
}

// Covers the full round trip: the focus moves into the sheet, can't be pulled back while the page
// is covered, and returns to the same field with its text when the sheet closes.
TEST_F(NavigationTest, ASheetKeepsThePageBelowAndItsFocus)
{
    nav.activateWindow();
    // Qt reports a focus widget only for an active window, so the focus checks mean nothing before
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&nav));
    home->field->setFocus();
    home->field->setText(QStringLiteral("555 0100"));
    auto* page = new FormPage();
    NavigationUtils::push(home, page);
    EXPECT_TRUE(home->isVisible()) << "the page below stays visible under the barrier";
    EXPECT_TRUE(home->field->isEnabled()) << "and keeps its look";
    ASSERT_TRUE(opened(topSheet()));
    EXPECT_NE(QApplication::focusWidget(), home->field);
    home->field->setFocus();
    // Requires a focus widget that is not the covered field. A moment without any focus doesn't
    // count, and the next key press needs a real target.
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() && QApplication::focusWidget() != home->field; }))
        << "the covered page cannot take the focus";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), home->field);
    EXPECT_EQ(home->field->text(), QStringLiteral("555 0100"));
}

// A shortcut normally works anywhere in its window, and a sheet shares the window with the page
// below. The covered page must therefore be kept from reacting, and must react again as soon as
// the sheet is popped.
TEST_F(NavigationTest, ShortcutsOfACoveredPageDoNothing)
{
    nav.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&nav));
    int fired = 0;
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), home);
    QObject::connect(shortcut, &QShortcut::activated, [&] { ++fired; });
    QTest::keyClick(&nav, Qt::Key_F, Qt::ControlModifier);
    // Proves that the shortcut works at all; otherwise the unchanged count under the sheet would
    // show nothing.
    ASSERT_EQ(fired, 1);

    auto* page = new FormPage();
    NavigationUtils::push(home, page);
    ASSERT_TRUE(opened(topSheet()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(fired, 1);
    NavigationUtils::pop(page);
    QTest::keyClick(&nav, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(fired, 2);
}

// Push takes ownership even when it fails: the page is deleted, so the caller must not use it
// after a false result. The result callback stays silent, and popping from the same widget does
// nothing.
TEST_F(NavigationTest, WithoutANavigatorNothingOpens)
{
    QWidget loose;
    QPointer<QWidget> page = new FormPage();
    bool called = false;
    EXPECT_FALSE(NavigationUtils::push(&loose, page, [&](const QVariant&) { called = true; }));
    EXPECT_TRUE(waitUntil([&] { return page.isNull(); }));
    NavigationUtils::pop(&loose);
    EXPECT_FALSE(called);
}

// Both kinds of overlay share Escape: a bare Escape asks the page to close,
// and the page may refuse.
struct OverlayCase {
    // Also becomes the last part of the test's name, so it must stay unique and hold only letters,
    // digits or underscores.
    const char* name;
    AppNavigator::RouteKind kind;
};

// GoogleTest finds this by argument type and prints the name in its messages instead of the raw
// bytes of the struct.
void PrintTo(const OverlayCase& c, std::ostream* os)
{
    *os << c.name;
}

class OverlayEscapeTest : public NavigationTest, public ::testing::WithParamInterface<OverlayCase> {
protected:
    // Hides the difference between the two ways of opening. The popup takes a builder, so the
    // finished page is wrapped in a function that returns it.
    void open(FormPage* page)
    {
        if (GetParam().kind == AppNavigator::RouteKind::Sheet) NavigationUtils::push(home, page);
        else showQModalBottomSheet2(home, [page] { return page; }, QColor(Qt::white));
    }
};

// The page first refuses and then agrees. Shift with Escape must not reach it as a request, a
// refusal must leave it on top, and agreement must return to home and release the view.
TEST_P(OverlayEscapeTest, EscapeClosesTheTopOverlayUnlessItsPageRefuses)
{
    auto* page = new FormPage();
    page->refuse = true;
    open(page);
    ASSERT_EQ(nav.topKind(), GetParam().kind);
    QPointer<QWidget> view = nav.topView();

    QTest::keyClick(page->field, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(page->closeAsks, 0) << "only a bare Escape closes";
    QTest::keyClick(page->field, Qt::Key_Escape);
    EXPECT_EQ(page->closeAsks, 1);
    EXPECT_EQ(nav.depth(), 2);
    EXPECT_EQ(nav.top(), page);

    page->refuse = false;
    QTest::keyClick(page->field, Qt::Key_Escape);
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(nav.top(), home);
    EXPECT_TRUE(waitUntil([&] { return view.isNull(); }));
}

INSTANTIATE_TEST_SUITE_P(Kinds, OverlayEscapeTest,
                         ::testing::Values(OverlayCase{"Sheet", AppNavigator::RouteKind::Sheet},
                                           OverlayCase{"BottomPopup", AppNavigator::RouteKind::BottomSheet}),
                         [](const auto& info) { return std::string(info.param.name); });

// The card is 460 wide and centred, so its left edge is at 370. With a gap of 16 below, its last
// row is 783, because QRect::bottom() is the last row inside the rectangle.
TEST_F(NavigationTest, BottomPopupSitsAtTheBottomAndClosesOnAClickOutside)
{
    QPointer<QWidget> content;
    showQModalBottomSheet2(
        home,
        [&] {
            // The builder runs before showQModalBottomSheet2 returns, so `content` is already set
            // when the checks below use it.
            content = new QWidget();
            content->setMinimumHeight(120);
            return content.data();
        },
        QColor(Qt::transparent));
    auto* popup = qobject_cast<DesktopBottomSheetView*>(nav.topView());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(nav.top(), content);
    const QRect card = popup->cardGeometry();
    EXPECT_EQ(card.width(), 460);
    EXPECT_EQ(card.left(), (1200 - 460) / 2);
    EXPECT_EQ(card.bottom(), 800 - 16 - 1);

    // cardGeometry() gives the final place while the card is still moving, so the clicks wait
    // until the two agree.
    ASSERT_TRUE(waitUntil([&] { return popup->card()->geometry() == card; })) << "slides into place";
    // Sent to the popup itself, not to the card, so the popup has to judge from the position
    // whether the click was outside.
    QTest::mouseClick(popup, Qt::LeftButton, {}, card.center());
    EXPECT_EQ(nav.depth(), 2) << "a click on the card keeps it open";
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_TRUE(waitUntil([&] { return content.isNull(); }));
}

// Content that knows nothing of the popup can close it by passing itself to pop, just as a page in
// a sheet does.
TEST_F(NavigationTest, BottomPopupContentClosesItself)
{
    QWidget* content = nullptr;
    showQModalBottomSheet2(home, [&] { return content = new QWidget(); }, QColor(Qt::white));
    ASSERT_EQ(nav.depth(), 2);
    NavigationUtils::pop(content);
    EXPECT_EQ(nav.depth(), 1);
}

}  // namespace
