/*
 * Builds desktop widgets on their own or in small windows, drives them with synthetic mouse, enter
 * and leave events, and compares the sizes, colours, callbacks and pixels that result. Helpers
 * above the tests send hover events directly and pick out a drawn colour, so neither needs a real
 * pointer or a reference picture. Effects that may arrive through the event loop, such as a
 * closing menu or a finished action, are awaited with waitUntil. Theme mode and language are
 * shared by the whole process, so a test that changes them sets light mode or English again before
 * it ends.
 */
#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/animated_app_theme.h"
#include "res/theme/quorvix_colors.h"
#include "res/theme/quorvix_colors_x.h"
#include "support/wait.h"
#include "ui/base/desktop/desktop_action_button.h"
#include "ui/base/desktop/desktop_back_button.h"
#include "ui/base/desktop/desktop_content_card.h"
#include "ui/base/desktop/desktop_filter_menu_button.h"
#include "ui/base/desktop/desktop_glyph.h"
#include "ui/base/desktop/desktop_hover.h"
#include "ui/base/desktop/desktop_primary_action.h"
#include "ui/base/desktop/desktop_refresh_button.h"
#include "ui/base/desktop/desktop_rounded_card.h"
#include "ui/base/desktop/desktop_row_action.h"
#include "ui/base/desktop/desktop_segmented_control.h"
#include "ui/base/desktop/desktop_title_bar_inset.h"
#include "ui/base/desktop/desktop_toolbar.h"
#include "ui/base/desktop/desktop_ui.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/desktop_sheet_view.h"
#include "ui/common/navigation/navigation_utils.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPromise>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>

namespace {

// Sends the enter event straight to the widget, which need not be shown or lie under the pointer.
// Delivery is synchronous, so the caller can check the hover state on the next line.
void hoverOver(QWidget* w)
{
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(w, &enter);
}

// Counterpart of hoverOver. A plain QEvent is enough here because a leave event carries no
// position.
void leave(QWidget* w)
{
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
}

// The bottom bar adds its own 44 pixels below the fixed 56 of the toolbar row: 56 + 44 = 100. The
// geometry check then shows that the bar starts at y = 56 and spans the full width.
TEST(DesktopToolbarTest, AsksFor56WithoutABottomBarAnd100WithOne)
{
    DesktopToolbar plain(QStringLiteral("Calls"), {}, WebMenuIcon::calls);
    EXPECT_EQ(plain.sizeHint().height(), 56);
    DesktopToolbar tabbed(QStringLiteral("Calls"), {new QLabel()}, WebMenuIcon::calls, new QTabBar());
    EXPECT_EQ(tabbed.sizeHint().height(), 100);
    // The toolbar takes the height it asked for before it is shown, so the bar's position is
    // checked at the size the hint promises.
    tabbed.resize(800, tabbed.sizeHint().height());
    tabbed.show();
    EXPECT_EQ(tabbed.bottomBar()->geometry(), QRect(0, 56, 800, 44));
}

// The same double click must work in both directions. The window state may change only after
// events are processed, so both results are awaited instead of read at once.
TEST(DesktopViewsTest, TheWindowDragStripTogglesMaximiseOnADoubleClick)
{
    QWidget window;
    auto* l = new QVBoxLayout(&window);
    auto* strip = new DesktopTitleBarInset();
    l->addWidget(strip);
    // The stretch takes the remaining height, which leaves the strip at its own 28 pixels at the
    // top of the window.
    l->addStretch();
    window.resize(600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(strip->height(), 28);
    QTest::mouseDClick(strip, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return window.isMaximized(); }));
    QTest::mouseDClick(strip, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !window.isMaximized(); }));
}

// A press, a move and a release are sent by hand with both local and global positions. The global
// point travels by (40, 20), and the window must end exactly that far from where it started.
TEST(DesktopViewsTest, DraggingTheStripMovesTheWindow)
{
    // The offscreen platform cannot move windows itself, so the strip follows
    // the pointer as it does wherever the window system offers no move.
    QWidget window;
    auto* l = new QVBoxLayout(&window);
    auto* strip = new DesktopTitleBarInset();
    l->addWidget(strip);
    l->addStretch();
    window.setGeometry(100, 100, 600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPoint start = window.pos();
    // Taken before the window moves: the later global positions are offsets from this fixed screen
    // point, not from wherever the strip is by then.
    const QPoint at = strip->mapToGlobal(QPoint(10, 10));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(at), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(strip, &press);
    // A move event names no button as its cause, hence NoButton, but lists the left one as still
    // held, which is what makes it a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 30), QPointF(at + QPoint(40, 20)), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(strip, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(50, 30), QPointF(at + QPoint(40, 20)), Qt::LeftButton,
                        Qt::NoButton, {});
    QCoreApplication::sendEvent(strip, &release);
    EXPECT_EQ(window.pos(), start + QPoint(40, 20));
}

// One combination of look and availability. The suite below lists all four, so a colour rule that
// holds only for one pairing is caught.
struct ActionCase {
    bool filled;
    bool withAction;
};

class DesktopActionButtonTest : public ::testing::TestWithParam<ActionCase> {};

// Without an action the button must look inactive, keep the arrow cursor and ignore clicks. The
// filled look fades its fill for this, while the outlined look keeps fill, border and glyph and
// changes only the label colour.
TEST_P(DesktopActionButtonTest, LookAndClickFollowTheAction)
{
    const auto [filled, withAction] = GetParam();
    int runs = 0;
    DesktopActionButton::Action action;
    // When withAction is false the function object stays empty, and that emptiness is the only
    // sign the button gets that it has nothing to run.
    if (withAction) action = [&] { ++runs; };
    DesktopActionButton button(DesktopGlyph::add(), QStringLiteral("Add"), action, filled);
    button.resize(button.sizeHint());
    EXPECT_EQ(button.sizeHint().height(), 32);

    const QuorvixColors& c = QuorvixColors::light();
    const auto look = button.look();
    if (filled) {
        EXPECT_EQ(look.fill, withAction ? c.primary : DesktopUI::alpha(c.primary, 40));
        // A filled button has no visible outline, so only the alpha is compared; the other
        // channels of a fully transparent colour don't matter.
        EXPECT_EQ(look.outline.alpha(), 0);
        EXPECT_EQ(look.label, QColor(Qt::white));
    } else {
        EXPECT_EQ(look.fill, c.fieldBackground);
        EXPECT_EQ(look.outline, c.border);
        EXPECT_EQ(look.glyph, c.primary);
        EXPECT_EQ(look.label, withAction ? c.textPrimary : c.textTertiary);
    }
    EXPECT_EQ(button.cursor().shape(), withAction ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The click is sent in all four cases. With an empty action it must neither count nor fail by
    // calling an empty function.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(runs, withAction ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(States, DesktopActionButtonTest,
                         ::testing::Values(ActionCase{true, true}, ActionCase{true, false}, ActionCase{false, true},
                                           ActionCase{false, false}));

// Walks one action through idle, hovered and idle again, then looks at one built without a
// callback. The colours are read from the getters, so nothing has to be painted.
TEST(DesktopViewsTest, RowActionColoursByState)
{
    const QuorvixColors& c = QuorvixColors::light();
    DesktopRowAction enabled(DesktopGlyph::call(), QStringLiteral("Call"), [] {});
    EXPECT_EQ(enabled.size(), QSize(30, 28)) << "28 square, 2 from the view before it";
    EXPECT_EQ(enabled.foreground(), c.textTertiary);
    EXPECT_EQ(enabled.background().alpha(), 0);
    hoverOver(&enabled);
    EXPECT_EQ(enabled.foreground(), c.primary);
    EXPECT_EQ(enabled.background(), DesktopUI::alpha(c.primary, 8));
    // Leaving must undo the hover colours completely; otherwise a row would stay highlighted after
    // the pointer has moved on.
    leave(&enabled);
    EXPECT_EQ(enabled.foreground(), c.textTertiary);

    // An empty callback disables the action by itself, with no setEnabled call, and an empty label
    // gives no tooltip.
    DesktopRowAction disabled(WebMenuIcon::play, QString(), {});
    EXPECT_FALSE(disabled.isEnabled());
    EXPECT_EQ(disabled.foreground(), c.textDisabled);
    EXPECT_TRUE(disabled.toolTip().isEmpty());
}

// One widget is kept across two theme changes and must answer with the new colours straight away.
// A colour stored at construction would fail the dark check.
TEST(DesktopViewsTest, ViewsReadTheColourTableAtEveryPaint)
{
    DesktopRowAction action(DesktopGlyph::call(), QStringLiteral("Call"), [] {});
    AnimatedAppTheme::instance().setMode(ThemeMode::dark, false);
    EXPECT_EQ(action.foreground(), QuorvixColors::dark().textTertiary);
    // Besides being the second half of the check, this puts the shared theme back to light, which
    // other tests here compare against.
    AnimatedAppTheme::instance().setMode(ThemeMode::light, false);
    EXPECT_EQ(action.foreground(), QuorvixColors::light().textTertiary);
}

// Draws into a fresh transparent image and returns the colour of its most
// opaque pixel.
QColor strongestPixel(const std::function<void(QPainter&)>& draw)
{
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter p(&image);
        draw(p);
    }
    QColor best(Qt::transparent);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The most opaque pixel is the one least mixed with the transparent background at an
            // antialiased edge. If nothing was drawn, the result keeps alpha 0, and the callers'
            // check for more than 200 fails.
            if (c.alpha() > best.alpha()) best = c;
        }
    }
    return best;
}

// Red, blue and red again: a picture cached without regard to its colour would show the first red
// in the blue round, or the blue in the last one.
TEST(DesktopGlyphTest, TheSameGlyphTakesEachColourItIsPaintedIn)
{
    const QRectF box(0, 0, 24, 24);
    // Allows 3 levels per channel, since storing a partly transparent colour premultiplied and
    // reading it back rounds it. Red and blue differ by 255 in two channels, so they can't be
    // confused.
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
               std::abs(a.blue() - b.blue()) <= 3;
    };
    for (const QColor& color : {QColor(Qt::red), QColor(Qt::blue), QColor(Qt::red)}) {
        const QColor glyph = strongestPixel([&](QPainter& p) { DesktopGlyph::add().paint(p, box, color); });
        EXPECT_GT(glyph.alpha(), 200);
        EXPECT_TRUE(near(glyph, color)) << glyph.name().toStdString() << " painted in " << color.name().toStdString();
        const QColor icon =
            strongestPixel([&](QPainter& p) { DesktopGlyph::paintMenuIcon(p, WebMenuIcon::calls, box, color); });
        EXPECT_GT(icon.alpha(), 200);
        EXPECT_TRUE(near(icon, color)) << icon.name().toStdString() << " painted in " << color.name().toStdString();
    }
}

// The card gets a function instead of a fixed colour, so a theme change must show at the next
// paint of the same card.
TEST(DesktopViewsTest, RoundedCardFillsItsShapeWithTheColourOfTheCurrentTheme)
{
    DesktopRoundedCard card(14, [](const QWidget* w) { return QuorvixColorsX::colors(w).cardBackground; });
    card.resize(120, 80);
    // Each call starts from a new clear image, so pixels of the dark picture can't pass for the
    // light one.
    auto paint = [&card] {
        QImage image(card.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // DrawChildren alone leaves out the window background, which would otherwise fill the
        // corners and hide whether the card keeps them clear.
        card.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    AnimatedAppTheme::instance().setMode(ThemeMode::dark, false);
    QImage image = paint();
    EXPECT_EQ(image.pixelColor(60, 40), QuorvixColors::dark().cardBackground);
    EXPECT_EQ(image.pixelColor(60, 1), QuorvixColors::dark().cardBackground);
    // With a corner radius of 14 the arc is centred on (14, 14). The middle of pixel (0, 0) is
    // about 19 away from that point, so it lies well outside the shape.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "the corners stay clear";
    AnimatedAppTheme::instance().setMode(ThemeMode::light, false);
    image = paint();
    EXPECT_EQ(image.pixelColor(60, 40), QuorvixColors::light().cardBackground);
    EXPECT_EQ(image.pixelColor(119, 79).alpha(), 0);
}

// Only the first letter stays a capital: "NEW CONTACT" becomes "New contact". As with the row
// action, an empty callback leaves the button disabled.
TEST(DesktopViewsTest, PrimaryActionSentenceCasesItsLabel)
{
    DesktopPrimaryAction action(DesktopGlyph::add(), QStringLiteral("NEW CONTACT"), [] {});
    EXPECT_EQ(action.label(), QStringLiteral("New contact"));
    EXPECT_TRUE(action.isEnabled());
    EXPECT_EQ(action.buttonRect().height(), 34);
    DesktopPrimaryAction inactive(DesktopGlyph::add(), QStringLiteral("Send"), {});
    EXPECT_FALSE(inactive.isEnabled());
}

// A new label (another language) sizes the action anew: the whole label
// shows, as on an action built with it.
TEST(DesktopViewsTest, ARelabelledPrimaryActionFitsItsLabel)
{
    DesktopPrimaryAction relabelled(DesktopGlyph::add(), QStringLiteral("New contact"), [] {});
    relabelled.setLabel(QStringLiteral("Nuevo contacto"));
    // The reference is built with the new label from the start, so the check needs no pixel widths
    // and doesn't depend on the font.
    const DesktopPrimaryAction built(DesktopGlyph::add(), QStringLiteral("Nuevo contacto"), [] {});
    EXPECT_EQ(relabelled.size(), built.size());
    EXPECT_EQ(relabelled.buttonRect(), built.buttonRect());
}

// The control only reports clicks; it doesn't move its own selection. Its owner is expected to
// react to the callback and set the new index.
TEST(DesktopViewsTest, SegmentedControlReportsEveryClickedSegment)
{
    QList<int> clicked;
    DesktopSegmentedControl control({QStringLiteral("All"), QStringLiteral("Unread"), QStringLiteral("Pinned")}, 1,
                                    [&](int i) { clicked << i; });
    control.resize(control.sizeHint());
    EXPECT_EQ(control.sizeHint().height(), 30);
    const QList<QRect> segments = control.segmentRects();
    ASSERT_EQ(segments.size(), 3);
    EXPECT_EQ(segments[0].left(), 2);
    // QRect::right() is the last column inside the rectangle, so the neighbour that touches it
    // without a gap starts one further on.
    EXPECT_EQ(segments[1].left(), segments[0].right() + 1) << "side by side";
    QTest::mouseClick(&control, Qt::LeftButton, {}, segments[2].center());
    // Segment 1 is the one selected at the start. Clicking it shows that a repeated choice is
    // passed on as well, for owners that want to react to it.
    QTest::mouseClick(&control, Qt::LeftButton, {}, segments[1].center());
    EXPECT_EQ(clicked, QList<int>({2, 1})) << "the selected segment reports too";
    EXPECT_EQ(control.selectedIndex(), 1) << "the owner decides the selection";
}

// The filter counts as active when the selected value differs from the neutral one, here "ALL".
// Menu choices are made once with the mouse and once through the action, since both routes must
// reach the same callback.
TEST(DesktopViewsTest, FilterMenuMarksAnActiveFilterAndReportsEveryChoice)
{
    QList<QString> chosen;
    auto* button = DesktopFilterMenuButton::create<QString>(
        {{QStringLiteral("ALL"), QStringLiteral("all")},
         {QStringLiteral("WHATSAPP"), QStringLiteral("WHATSAPP")},
         {QStringLiteral("SMS"), QStringLiteral("sms")}},
        QStringLiteral("ALL"), QStringLiteral("ALL"), [&](const QString& v) { chosen << v; });
    // The button has no parent widget, so the test owns it and deletes it at the end, also when an
    // assertion leaves early.
    std::unique_ptr<DesktopFilterMenuButton> owner(button);
    EXPECT_FALSE(button->filterActive());
    // Setting the value from code must not call the callback: the list at the end holds just the
    // two choices made in the menu.
    button->setSelected(QStringLiteral("SMS"));
    EXPECT_TRUE(button->filterActive());

    button->show();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_NE(button->menu(), nullptr);
    const QList<QAction*> items = button->menu()->actions();
    ASSERT_EQ(items.size(), 3);
    // The entries are widget actions, so a mouse click has to go to the widget shown in the menu,
    // not to the action.
    auto* sms = qobject_cast<QWidgetAction*>(items[2]);
    ASSERT_NE(sms, nullptr);
    QTest::mouseClick(sms->defaultWidget(), Qt::LeftButton);
    // The menu must be gone before it is opened again; otherwise the next lines could act on the
    // old one.
    EXPECT_TRUE(waitUntil([&] { return button->menu() == nullptr; })) << "choosing closes the menu";
    button->openMenu();
    button->menu()->actions()[1]->trigger();  // Enter on the keyboard-selected item
    EXPECT_EQ(chosen, QList<QString>({QStringLiteral("SMS"), QStringLiteral("WHATSAPP")}));
}

// Both buttons exist before the language changes and must still give the Spanish text, so a
// tooltip fixed at construction would fail.
TEST(DesktopViewsTest, TooltipsOfTheKitFollowTheLanguage)
{
    DesktopRefreshButton refresh([] { return QFuture<void>(); });
    DesktopFilterMenuButton filter({}, QVariant(), QVariant(), nullptr);
    EXPECT_EQ(refresh.currentToolTip(), QStringLiteral("Refresh"));
    CustomLocalizationsDelegate().load(AppLocale::spanish());
    EXPECT_EQ(refresh.currentToolTip(), QStringLiteral("Actualizar"));
    EXPECT_EQ(filter.currentToolTip(), QStringLiteral("Filtrar"));
    // The loaded language outlives the temporary delegate. Without this line, later tests in the
    // same process would start in Spanish.
    CustomLocalizationsDelegate().load(AppLocale::english());
}

// The builder runs once at construction, then once for each change of the hover state, which gives
// false, true, false. The child left at the end must be the one from the last run.
TEST(DesktopViewsTest, HoverRebuildsItsChildWithTheFlag)
{
    QList<bool> builds;
    DesktopHover hover([&](QWidget*, bool hovered) {
        builds << hovered;
        return new QLabel(hovered ? QStringLiteral("on") : QStringLiteral("off"));
    });
    hoverOver(&hover);
    leave(&hover);
    EXPECT_EQ(builds, QList<bool>({false, true, false}));
    EXPECT_EQ(qobject_cast<QLabel*>(hover.child())->text(), QStringLiteral("off"));
}

// Gives the button an action that stays unfinished until the test ends it through `promise`. That
// makes the busy period as long as a test needs, without timers.
class DesktopRefreshButtonTest : public ::testing::Test {
protected:
    // The caller owns the button. Its action refers to this fixture, so the button must not run
    // after the fixture is gone.
    DesktopRefreshButton* makeButton()
    {
        return new DesktopRefreshButton([this] {
            ++runs;
            // Each run replaces the promise, so `promise` refers to the latest run only. It is
            // started but not finished, which keeps its future pending.
            promise = std::make_shared<QPromise<void>>();
            promise->start();
            return promise->future();
        });
    }
    int runs = 0;
    std::shared_ptr<QPromise<void>> promise;
};

// While the first run is pending, a second click and a direct run() must both leave the count at
// 1. After it finishes, the next click must start a new run.
TEST_F(DesktopRefreshButtonTest, RunsOneActionAtATime)
{
    std::unique_ptr<DesktopRefreshButton> button(makeButton());
    QTest::mouseClick(button.get(), Qt::LeftButton);
    EXPECT_TRUE(button->busy());
    QTest::mouseClick(button.get(), Qt::LeftButton);
    button->run();
    EXPECT_EQ(runs, 1) << "clicks while busy are ignored";
    promise->finish();
    EXPECT_TRUE(waitUntil([&] { return !button->busy(); }));
    QTest::mouseClick(button.get(), Qt::LeftButton);
    EXPECT_EQ(runs, 2);
}

// An action that throws must not leave the button busy for good, and the error must still come out
// of the future that run() returned.
TEST_F(DesktopRefreshButtonTest, AFailureLeavesItIdleAndReachesTheCaller)
{
    std::unique_ptr<DesktopRefreshButton> button(makeButton());
    QFuture<void> run = button->run();
    // The exception is stored before finish(), because a finished promise no longer accepts one.
    promise->setException(std::make_exception_ptr(std::runtime_error("offline")));
    promise->finish();
    EXPECT_TRUE(waitUntil([&] { return !button->busy(); }));
    EXPECT_THROW(run.waitForFinished(), std::runtime_error);
}

// The button is destroyed in the inner block while its action is still pending. The future is kept
// outside, so the test can see that it completes without the button.
TEST_F(DesktopRefreshButtonTest, ARemovedButtonIsNotTouchedWhenTheActionEnds)
{
    QFuture<void> run;
    {
        std::unique_ptr<DesktopRefreshButton> button(makeButton());
        run = button->run();
    }
    promise->finish();
    // Gives anything queued for the deleted button time to run, so a stray access would happen
    // inside this test.
    spinFor(20);
    EXPECT_TRUE(run.isFinished());
}

// The same widget type is placed on a full-window page and inside a sheet. Only the one in the
// sheet shows a word, and that word follows the language while the sheet is open.
TEST(DesktopBackButtonTest, ShowsCancelInsideASheetAndClosesIt)
{
    AppNavigator nav;
    nav.resize(1000, 800);
    auto* home = new QWidget();
    auto* fullWindowBack = new DesktopBackButton(DesktopBackButton::Kind::Back, home);
    nav.push(home);
    nav.show();
    EXPECT_FALSE(fullWindowBack->inSheet());
    EXPECT_TRUE(fullWindowBack->text().isEmpty()) << "a back arrow full-window";

    auto* page = new QWidget();
    auto* header = new QHBoxLayout(page);
    auto* back = new DesktopBackButton(DesktopBackButton::Kind::Close);
    header->addWidget(back);
    // Loaded after the button was built but before it enters the sheet, so the label must be
    // looked up later than construction.
    CustomLocalizationsDelegate().load(AppLocale::spanish());
    NavigationUtils::push(home, page);
    EXPECT_TRUE(back->inSheet());
    EXPECT_EQ(back->text(), QStringLiteral("Cancelar"));
    CustomLocalizationsDelegate().load(AppLocale::english());
    EXPECT_EQ(back->text(), QStringLiteral("Cancel"));
    // The width and the click only make sense once the sheet has shown its contents.
    ASSERT_TRUE(waitUntil([&] { return back->isVisible(); }));
    EXPECT_EQ(back->width(), 104);
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(nav.depth(), 1);
}

// The card leaves 14 pixels at the left, right and bottom and none at the top: 400 - 28 = 372 wide
// and 300 - 14 = 286 high. The body must fill exactly that rectangle.
TEST(DesktopViewsTest, ContentCardInsetsItsBody)
{
    DesktopContentCard card(new QWidget());
    card.resize(400, 300);
    EXPECT_EQ(card.cardRect(), QRect(14, 0, 372, 286));
    card.show();
    EXPECT_EQ(card.body()->geometry(), QRect(14, 0, 372, 286));
}

}  // namespace
