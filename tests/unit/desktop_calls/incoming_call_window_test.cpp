/*
 * Checks how the main window shrinks to a small call card when a call comes in and goes back
 * afterwards. The card window acts on a shared fake window manager, whose fields serve both as the
 * starting state and as the result, and whose call list shows whether anything was touched. The
 * bounds and flags to go back to are those found by show, so a dismiss without an earlier show has
 * nothing to restore. The last test needs no window and checks the two text lines of the card.
 */
#include "res/strings/custom_localizations_delegate.h"
#include "sip/desktop/desktop_incoming_call_card.h"
#include "sip/desktop/desktop_incoming_call_window.h"
#include "support/fakes/fake_window_manager.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The manager is declared before the window because members are initialised in that order and the
// window takes the manager.
class IncomingCallWindowTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeWindowManager> wm = std::make_shared<FakeWindowManager>();
    DesktopIncomingCallWindow window{wm};

    // Reads the current value of the stream, which is empty while no card is up. The cast only
    // lets a const helper reach the stream.
    std::optional<IncomingCallCardData> card() const
    {
        return const_cast<DesktopIncomingCallWindow&>(window).cardStream().value();
    }
};

// Where the window was before the card and how the call went → how the
// window is afterwards.
struct RestoreCase {
    const char* name;
    bool minimized;
    bool visible;
    bool maximized;
    bool expand;  // accepted (true) or declined / ended (false)
    bool minimizedAfter;
    bool visibleAfter;
    bool maximizedAfter;
    bool focusedAfter;
};

TEST_F(IncomingCallWindowTest, ReturnsToTheFormerStateAfterAcceptOrDecline)
{
    // Accepting ends visible, focused and not minimised from every start, while declining gives
    // back the three flags as they were and takes no focus. The row "minimised, declined" starts
    // with minimized true and ends with it true; "minimised, accepted" ends with it false.
    // Maximised survives both ways.
    const RestoreCase cases[] = {
        {"normal, accepted", false, true, false, true, false, true, false, true},
        {"normal, declined", false, true, false, false, false, true, false, false},
        {"minimised, accepted", true, true, false, true, false, true, false, true},
        {"minimised, declined", true, true, false, false, true, true, false, false},
        {"hidden, accepted", false, false, false, true, false, true, false, true},
        {"hidden, declined", false, false, false, false, false, false, false, false},
        {"maximised, accepted", false, true, true, true, false, true, true, true},
        {"maximised, declined", false, true, true, false, false, true, true, false},
    };
    for (const RestoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own manager and window, so the state one row leaves behind cannot pass
        // for the former state of the next.
        auto w = std::make_shared<FakeWindowManager>();
        w->minimized = c.minimized;
        w->visible = c.visible;
        w->maximized = c.maximized;
        w->currentBounds = QRect(200, 150, 1300, 850);
        DesktopIncomingCallWindow cardWindow(w);

        cardWindow.show(QStringLiteral("Ann Lee"), QStringLiteral("3055550142"));
        ASSERT_TRUE(cardWindow.isActive());
        // Whatever the start, the card has to be seen at its own size, so a minimised or hidden
        // window comes out and a maximised one is reduced.
        EXPECT_FALSE(w->minimized);
        EXPECT_FALSE(w->maximized);
        EXPECT_TRUE(w->visible);
        EXPECT_FALSE(w->focused) << "shown without taking the focus";
        EXPECT_TRUE(w->onTop);
        EXPECT_FALSE(w->frameVisible);
        EXPECT_FALSE(w->resizable);
        // The usual minimum of 960 by 680 is larger than the card, so the minimum has to drop
        // along with the size.
        EXPECT_EQ(w->minSize, QSize(320, 64));
        EXPECT_EQ(w->currentBounds.size(), QSize(320, 64));

        cardWindow.dismiss(c.expand);
        EXPECT_FALSE(cardWindow.isActive());
        EXPECT_EQ(w->currentBounds, QRect(200, 150, 1300, 850)) << "former bounds";
        EXPECT_EQ(w->minSize, QSize(960, 680));
        EXPECT_FALSE(w->onTop);
        EXPECT_TRUE(w->frameVisible);
        EXPECT_TRUE(w->resizable);
        EXPECT_EQ(w->minimized, c.minimizedAfter);
        EXPECT_EQ(w->visible, c.visibleAfter);
        EXPECT_EQ(w->maximized, c.maximizedAfter);
        EXPECT_EQ(w->focused, c.focusedAfter);
    }
}

TEST_F(IncomingCallWindowTest, CardSitsAtTheTopRightOfThePointersScreenAndCarriesTheFormerSize)
{
    wm->currentBounds = QRect(100, 100, 1280, 800);
    // The origin is not zero, so ignoring the screen's offset would show: the right edge is 1920 +
    // 2560 = 4480, less the width 320 gives x = 4160, and y stays at 30.
    wm->screenArea = QRect(1920, 30, 2560, 1410);  // a second display, below a top panel
    window.show(QStringLiteral("Ann Lee"), QStringLiteral("3055550142"));
    EXPECT_EQ(wm->currentBounds, QRect(1920 + 2560 - 320, 30, 320, 64));
    ASSERT_TRUE(card());
    // The last two values are the size before shrinking, 1280 by 800, not that of the card.
    EXPECT_EQ(*card(), (IncomingCallCardData{QStringLiteral("Ann Lee"), QStringLiteral("3055550142"), 1280, 800}));
    EXPECT_EQ(window.savedBounds(), QRect(100, 100, 1280, 800));
}

TEST_F(IncomingCallWindowTest, ASecondShowKeepsTheFirstCaller)
{
    window.show(QStringLiteral("First"), QStringLiteral("100"));
    const QStringList before = wm->calls;
    window.show(QStringLiteral("Second"), QStringLiteral("200"));
    EXPECT_EQ(card()->callerName, QStringLiteral("First"));
    EXPECT_EQ(wm->calls, before) << "the window is left alone";
}

TEST_F(IncomingCallWindowTest, NothingChangesInFullScreenOrWhereTheWindowCannotPlaceItself)
{
    // Both refusals run on one window and the call list is not cleared between them, so the last
    // check covers both.
    wm->fullScreen = true;
    window.show(QStringLiteral("Ann"), QStringLiteral("100"));
    EXPECT_FALSE(window.isActive());
    EXPECT_TRUE(wm->calls.isEmpty());

    wm->fullScreen = false;
    wm->canPlace = false;  // Wayland: the notification stands in
    window.show(QStringLiteral("Ann"), QStringLiteral("100"));
    EXPECT_FALSE(window.isActive());
    EXPECT_TRUE(wm->calls.isEmpty());
}

TEST_F(IncomingCallWindowTest, DismissWithoutACardDoesNothing)
{
    // Both values are tried because accepting would otherwise show and focus a window that never
    // became a card.
    window.dismiss(true);
    window.dismiss(false);
    EXPECT_TRUE(wm->calls.isEmpty());
    EXPECT_FALSE(card());
}

TEST_F(IncomingCallWindowTest, ShowThenDismissRunInOrderEvenFromInsideAStep)
{
    // Collects stream values and completion callbacks in one list, so their relative order can be
    // compared.
    QStringList order;
    // The card's arrival asks for the dismissal (a caller who hangs up at once).
    Subscription sub = window.cardStream().listen([&](const std::optional<IncomingCallCardData>& c) {
        order << (c ? QStringLiteral("card") : QStringLiteral("none"));
        if (c) window.dismiss(false, [&] { order << QStringLiteral("dismissed"); });
    });
    window.show(QStringLiteral("Ann"), QStringLiteral("100"), [&] { order << QStringLiteral("shown"); });
    // The first "none" is the current value replayed on listening. The dismissal requested while
    // "card" is delivered waits until show has finished, so "shown" comes before the second
    // "none", and "dismissed" comes last.
    EXPECT_EQ(order, (QStringList{QStringLiteral("none"), QStringLiteral("card"), QStringLiteral("shown"),
                                  QStringLiteral("none"), QStringLiteral("dismissed")}));
    EXPECT_EQ(wm->currentBounds, QRect(100, 100, 1280, 800));
    // The window outlives this body while the listener refers to the local list, so listening has
    // to end here.
    sub.cancel();
}

TEST_F(IncomingCallWindowTest, AFailingWindowServiceNeverReachesTheCallerAndTheExitAlwaysClearsTheCard)
{
    // A step that fails while the card is being shown is not rolled back: the card counts as
    // active and still needs a dismiss.
    wm->failOn = QStringLiteral("setAlwaysOnTop");
    window.show(QStringLiteral("Ann"), QStringLiteral("100"));
    EXPECT_TRUE(window.isActive()) << "what was changed stays";

    // Replaces the earlier failing call, so now a step of the way back fails. The card must be
    // cleared all the same, or it would stay in place of the pages.
    wm->failOn = QStringLiteral("setFrameVisible");
    window.dismiss(true);
    EXPECT_FALSE(window.isActive()) << "the pages come back";
}

TEST_F(IncomingCallWindowTest, CardButtonsCallTheActionsWhenSet)
{
    window.show(QStringLiteral("Ann"), QStringLiteral("100"));
    // Built without a parent, so the smart pointer is the only owner.
    std::unique_ptr<QWidget> view(window.cardFactory()(*card(), nullptr));
    auto* cardView = qobject_cast<DesktopIncomingCallCard*>(view.get());
    ASSERT_NE(cardView, nullptr);
    cardView->resize(320, 64);
    QTest::mouseClick(cardView->acceptButton(), Qt::LeftButton);  // no action yet: nothing

    int accepts = 0, declines = 0;
    // The actions are set after the view was built, so the buttons must look them up at the click.
    // The counts of one also show that the earlier click was not kept for later.
    window.setOnAccept([&] { ++accepts; });
    window.setOnDecline([&] { ++declines; });
    QTest::mouseClick(cardView->acceptButton(), Qt::LeftButton);
    QTest::mouseClick(cardView->declineButton(), Qt::LeftButton);
    EXPECT_EQ(accepts, 1);
    EXPECT_EQ(declines, 1);
    EXPECT_EQ(cardView->acceptButton()->accessibleName(), CustomLocalizationsDelegate::stringsBase->accept());
    EXPECT_EQ(cardView->declineButton()->accessibleName(), CustomLocalizationsDelegate::stringsBase->decline());
}

TEST(IncomingCallCardTest, LinesShowTheNameAndTheNumberOnce)
{
    const QString incoming = CustomLocalizationsDelegate::stringsBase->incomingCall();
    // Without a name the number moves up to the title and is left out below. "Ann Lee
    // (3055550142)" already contains the number, so the second line does not repeat it.
    struct Case {
        QString name, number, title, subtitle;
    } cases[] = {
        {QStringLiteral("Ann Lee"), QStringLiteral("3055550142"), QStringLiteral("Ann Lee"),
         incoming + QStringLiteral(" · 3055550142")},
        {QString(), QStringLiteral("3055550142"), QStringLiteral("3055550142"), incoming},
        {QStringLiteral("Ann Lee (3055550142)"), QStringLiteral("3055550142"), QStringLiteral("Ann Lee (3055550142)"),
         incoming},
        {QStringLiteral("Ann Lee"), QString(), QStringLiteral("Ann Lee"), incoming},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DesktopIncomingCallCard::titleText(c.name, c.number), c.title);
        EXPECT_EQ(DesktopIncomingCallCard::subtitleText(c.name, c.number), c.subtitle);
    }
}

} // namespace
