/*
 * Runs the incoming call card through eight rounds: four starting states of the main window, each
 * with the call accepted and declined. A round gives the focus to a second window, puts the main
 * window into its state, records its geometry, shows the card and dismisses it, then compares the
 * result with the record. The order matters: the record must be taken before the card appears, and
 * the focus must lie elsewhere by then. Window changes arrive asynchronously, so many checks wait
 * up to five seconds.
 */
#include "platform/core/qt_window_manager.h"
#include "sip/desktop/desktop_incoming_call_window.h"
#include "support/test_conditions.h"
#include "support/wait.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// The compact card on a real X window (Xvfb, no window manager): the window
// becomes the card at the top right of the screen without taking the focus,
// and returns exactly to the state it had.

namespace {

bool onRealDisplay()
{
    // xcb is the name of Qt's X11 platform plugin; under another one, such as offscreen, there is
    // no real focus or stacking to test.
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

enum class Before { normal, minimised, hidden, maximised };

struct Case {
    const char* name;
    Before before;
    bool accept;
};

class CardWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QUORVIX_NEEDS(onRealDisplay(), "needs an X display (run through scripts/test)");
    }
};

TEST_F(CardWindowTest, TheWindowBecomesTheCardAndReturnsToItsFormerState)
{
    const Case cases[] = {
        {"normal, accept", Before::normal, true},       {"normal, decline", Before::normal, false},
        {"minimised, accept", Before::minimised, true}, {"minimised, decline", Before::minimised, false},
        {"hidden, accept", Before::hidden, true},       {"hidden, decline", Before::hidden, false},
        {"maximised, accept", Before::maximised, true}, {"maximised, decline", Before::maximised, false},
    };
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const Case& c : cases) {
        // All rounds share the same lines, so a failure message needs the name of its case.
        SCOPED_TRACE(c.name);
        // The application the user works in, which keeps the focus.
        auto other = std::make_unique<QWidget>();
        other->setGeometry(40, 600, 300, 200);
        other->show();
        other->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return other->isActiveWindow(); }, 5000));

        auto main = std::make_unique<QWidget>();
        // Dismissing the card is expected to leave this same minimum, so the window starts out
        // with it.
        main->setMinimumSize(DesktopIncomingCallWindow::kNormalMinimumSize);
        main->setGeometry(100, 80, 1000, 700);
        main->show();
        // isVisible() only says that the window was asked to show; isExposed() also waits until it
        // is really on the screen.
        ASSERT_TRUE(waitUntil([&] { return main->isVisible() && main->windowHandle() && main->windowHandle()->isExposed(); }, 5000));
        switch (c.before) {
        case Before::normal:
            break;
        case Before::minimised:
            main->showMinimized();
            break;
        case Before::hidden:
            main->hide();
            break;
        case Before::maximised:
            main->showMaximized();
            break;
        }
        QApplication::processEvents();
        // Taken after the change of state, so a maximised window is later compared with its
        // maximised geometry.
        const QRect before = main->geometry();
        const bool wasMaximized = main->isMaximized();
        // Showing the main window may have moved the focus, so it is handed back before the card
        // appears.
        other->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return other->isActiveWindow(); }, 5000));

        auto wm = std::make_shared<QtWindowManager>(main.get());
        DesktopIncomingCallWindow window(wm);
        window.show(QStringLiteral("Ann Lee"), QStringLiteral("3055550142"));
        ASSERT_TRUE(window.isActive());
        // QRect::right() is left + width - 1, hence the + 1. On an area 1280 wide starting at 0,
        // right() is 1279 and the card starts at 960, ending flush with the edge.
        const QRect card(area.right() - 320 + 1, area.top(), 320, 64);
        EXPECT_TRUE(waitUntil([&] { return main->isVisible() && main->geometry() == card; }, 5000))
            << main->geometry().x() << "," << main->geometry().y() << " " << main->width() << "x" << main->height();
        EXPECT_FALSE(main->isMinimized());
        EXPECT_FALSE(main->isMaximized());
        EXPECT_TRUE(main->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(main->windowFlags().testFlag(Qt::FramelessWindowHint));
        // Gives a late focus change time to arrive; checked at once, the next lines could pass too
        // early.
        spinFor(100);
        EXPECT_TRUE(other->isActiveWindow()) << "the card does not take the keyboard focus";
        EXPECT_FALSE(main->isActiveWindow());

        window.dismiss(c.accept);
        EXPECT_FALSE(window.isActive());
        EXPECT_FALSE(main->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_FALSE(main->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(main->minimumSize(), DesktopIncomingCallWindow::kNormalMinimumSize);
        // Accepting brings the window to the front even if it was minimised or hidden, while a
        // maximised one stays maximised. Declining puts it back as it was.
        if (c.accept) {
            EXPECT_TRUE(waitUntil([&] { return main->isActiveWindow(); }, 5000)) << "accepted: in front with the focus";
            EXPECT_TRUE(main->isVisible());
            EXPECT_FALSE(main->isMinimized());
            EXPECT_EQ(main->isMaximized(), wasMaximized);
        } else {
            QApplication::processEvents();
            EXPECT_EQ(main->isMinimized(), c.before == Before::minimised);
            // Qt counts a minimised window as visible, so only the hidden case expects false.
            EXPECT_EQ(main->isVisible(), c.before != Before::hidden);
            EXPECT_EQ(main->isMaximized(), wasMaximized);
        }
        // Only a window on the screen has a move to wait for; otherwise the stored geometry must
        // already match.
        if (main->isVisible() && !main->isMinimized())
            EXPECT_TRUE(waitUntil([&] { return main->geometry() == before; }, 5000))
                << main->geometry().x() << "," << main->geometry().y() << " " << main->width() << "x" << main->height();
        else
            EXPECT_EQ(main->geometry(), before);
        // Both windows go before the next round, so that no leftover can hold the focus there.
        main.reset();
        other.reset();
        QApplication::processEvents();
    }
}

} // namespace
