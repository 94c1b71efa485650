/*
 * Checks when a toast can appear, how long it stays, how a new one replaces it and where its card
 * is drawn. The current toast and the timer factory are static state of AppToast, so the fixture
 * installs a factory tied to a manual clock before each test and undoes it afterwards. Tests that
 * need a toast call mount() first, which creates the window and its navigator.
 */
#include "ui/base/notices/app_toast.h"

#include "support/manual_timer.h"
#include "support/wait.h"
#include "ui/common/navigation/app_navigator.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace {

class AppToastTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppToast::setTimerFactory([this] { return std::make_unique<ManualOneShotTimer>(clock); });
    }
    void TearDown() override
    {
        AppToast::dismiss();
        // The installed factory captures this fixture, so it must be gone before the fixture is
        // destroyed.
        AppToast::setTimerFactory({});
        // Gives the event loop a turn for what the dismissal left queued, while the window still
        // exists.
        spinFor(1);
    }
    void mount()
    {
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        // The window is passed as parent; the toast later turns out to be a child of that same
        // window, not of the navigator.
        new AppNavigator(window.get());
        window->show();
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<QWidget> window;
};

TEST_F(AppToastTest, NothingBeforeTheApplicationViewExists)
{
    // A precondition: a navigator left over from another test would make the refusal below
    // meaningless.
    ASSERT_EQ(AppNavigator::global(), nullptr);
    EXPECT_FALSE(AppToast::showToast(QStringLiteral("Saved")));
    EXPECT_EQ(AppToast::current(), nullptr);
}

TEST_F(AppToastTest, ASecondToastReplacesTheFirstAndStaysItsFullTime)
{
    mount();
    ASSERT_TRUE(AppToast::showToast(QStringLiteral("First")));
    // A QPointer, because the toast is deleted during the test and the pointer then turns null
    // instead of dangling.
    QPointer<ToastView> first = AppToast::current();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    // Clicks go through the toast to the page under it.
    EXPECT_TRUE(first->testAttribute(Qt::WA_TransparentForMouseEvents));

    clock->advance(1500);
    ASSERT_TRUE(AppToast::showToast(QStringLiteral("Second")));
    // The first is gone at once.
    EXPECT_TRUE(!first || !first->isVisible());
    QPointer<ToastView> second = AppToast::current();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->message(), QStringLiteral("Second"));

    // When the first one's time would have ended, the second is still there.
    clock->advance(500);
    // The clock is now at 2000 ms. The second toast began at 1500 and lasts 2000, so it is still
    // there at 3499 and ends at 3500.
    EXPECT_EQ(AppToast::current(), second.data());
    clock->advance(1499);
    EXPECT_EQ(AppToast::current(), second.data());
    clock->advance(1);
    EXPECT_EQ(AppToast::current(), nullptr);
    // The toast stops being current at once, but its widget is deleted later, so the test has to
    // wait for that.
    EXPECT_TRUE(waitUntil([&] { return second.isNull(); }));
    EXPECT_TRUE(waitUntil([&] { return first.isNull(); }));
}

TEST_F(AppToastTest, LongToastStaysThreeAndAHalfSeconds)
{
    mount();
    AppToast::Options options;
    options.toastLength = AppToast::Length::longLength;
    ASSERT_TRUE(AppToast::showToast(QStringLiteral("Phone number copied"), options));
    clock->advance(3499);
    EXPECT_NE(AppToast::current(), nullptr);
    clock->advance(1);
    EXPECT_EQ(AppToast::current(), nullptr);
}

struct GravityCase {
    const char* name;
    // Without a value the option stays unset, which tests the default place.
    std::optional<ToastView::Gravity> gravity;
};

class AppToastGravityTest : public AppToastTest, public ::testing::WithParamInterface<GravityCase> {};

TEST_P(AppToastGravityTest, PlacesTheCardByGravity)
{
    mount();
    AppToast::Options options;
    options.gravity = GetParam().gravity;
    ASSERT_TRUE(AppToast::showToast(QStringLiteral("Network available"), options));
    ToastView* toast = AppToast::current();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->parentWidget(), window.get());
    // The toast widget covers the whole window; only the card inside it moves with the gravity.
    EXPECT_EQ(toast->geometry(), window->rect());
    const QRect card = toast->cardRect();
    // One pixel of tolerance, since QRect::center() rounds to whole pixels.
    EXPECT_NEAR(card.center().x(), window->rect().center().x(), 1);
    // An unset gravity is expected to land where bottom does.
    switch (GetParam().gravity.value_or(ToastView::Gravity::bottom)) {
    case ToastView::Gravity::top: EXPECT_EQ(card.top(), 48); break;
    case ToastView::Gravity::center: EXPECT_NEAR(card.center().y(), window->rect().center().y(), 1); break;
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1: in a window 600
    // high, 600 - 48 - 1 = 551.
    case ToastView::Gravity::bottom: EXPECT_EQ(card.bottom(), window->height() - 48 - 1); break;
    }
    EXPECT_EQ(toast->look().background, QColor(0, 0, 0, qRound(255 * 0.87)));
    EXPECT_EQ(toast->look().textColor, QColor(Qt::white));
    EXPECT_EQ(toast->look().fontSize, 14);
}

INSTANTIATE_TEST_SUITE_P(Positions, AppToastGravityTest,
                         ::testing::Values(GravityCase{"Top", ToastView::Gravity::top},
                                           GravityCase{"Center", ToastView::Gravity::center},
                                           GravityCase{"Bottom", ToastView::Gravity::bottom},
                                           GravityCase{"Default", std::nullopt}),
                         [](const ::testing::TestParamInfo<GravityCase>& info) { return std::string(info.param.name); });

} // namespace
