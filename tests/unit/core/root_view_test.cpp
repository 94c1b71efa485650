/*
 * Checks the root widget and the navigation helpers around it: text scale limits, the splash page
 * as first page, the incoming call card and teardown. The card arrives on a stream owned by a
 * process-wide object, and the root reacts by hiding its pages without destroying them. The global
 * push and pop helpers act on the mounted navigator, so they depend on whether one exists.
 */
#include "app.h"
#include "sip/desktop/desktop_incoming_call_window.h"
#include "support/fakes/fake_sip_call_manager.h"
#include "support/registry_scope.h"
#include "support/wait.h"
#include "ui/common/incoming_call_card_layer.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/splash/splash_page.h"
#include "utils/first_frame.h"

#include <QLineEdit>

#include <gtest/gtest.h>

struct ScaleCase {
    std::optional<double> platform;
    std::optional<double> shown;
};

class TextScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(TextScaleTest, BoundedBetweenOneAndOnePointThree)
{
    EXPECT_EQ(QuorvixApp::boundTextScale(GetParam().platform), GetParam().shown);
}

// Values outside the range move to the nearest limit, so 0.8 becomes 1.0 and 1.5 becomes 1.3; a
// missing value stays missing.
INSTANTIATE_TEST_SUITE_P(Scales, TextScaleTest,
                         ::testing::Values(ScaleCase{0.8, 1.0}, ScaleCase{1.5, 1.3}, ScaleCase{1.2, 1.2},
                                           ScaleCase{std::nullopt, std::nullopt}));

class RootViewTest : public ::testing::Test {
protected:
    RegistryScope scope{true};
    std::shared_ptr<FakeSipCallManager> calls = std::make_shared<FakeSipCallManager>();

    void SetUp() override
    {
        // Has to happen before a test builds the root, so that the root picks up the fake.
        scope.injector().replaceSingletonForTesting<SipCallManager>([this](Injector&) { return calls; });
    }
    // The card stream outlives each test, so a card left on it would show up in the next root.
    void TearDown() override { DesktopIncomingCallWindow::instance().cardStream().add(std::nullopt); }
};

TEST_F(RootViewTest, FirstPageIsTheSplashAndItReleasesTheFirstFrame)
{
    bool shown = false;
    FirstFrame::hold([&] { shown = true; });
    QuorvixApp root;
    ASSERT_EQ(root.navigator()->depth(), 1);
    EXPECT_NE(qobject_cast<SplashPage*>(root.navigator()->top()), nullptr);
    EXPECT_FALSE(shown) << "nothing is drawn before the splash page is inserted";
    EXPECT_TRUE(waitUntil([&] { return shown; }));
}

TEST_F(RootViewTest, DisposingTheRootDestroysTheCallManager)
{
    {
        // The inner scope ends the root's life before the destroy count is read.
        QuorvixApp root;
    }
    EXPECT_EQ(calls->destroys, 1);
}

TEST_F(RootViewTest, CardHidesPagesAtTheSavedSizeAndKeepsTheirState)
{
    QuorvixApp root;
    root.resize(1200, 800);
    auto* page = new QLineEdit();
    root.navigator()->push(page);
    page->setText(QStringLiteral("typed number"));

    // The card carries the window size from before it appeared. The window then shrinks to 320x64,
    // yet the hidden pages must stay at 1200x800 so that their layout is not squeezed.
    DesktopIncomingCallWindow::instance().cardStream().add(
        IncomingCallCardData{QStringLiteral("Ada"), QStringLiteral("+15550100"), 1200, 800});
    root.resize(320, 64);
    EXPECT_TRUE(root.cardLayer()->pages()->isHidden());
    ASSERT_NE(root.cardLayer()->card(), nullptr);
    EXPECT_EQ(root.cardLayer()->pages()->size(), QSize(1200, 800));

    DesktopIncomingCallWindow::instance().cardStream().add(std::nullopt);
    root.resize(1200, 800);
    EXPECT_FALSE(root.cardLayer()->pages()->isHidden());
    EXPECT_EQ(root.cardLayer()->card(), nullptr);
    EXPECT_EQ(page->text(), QStringLiteral("typed number"));
    EXPECT_EQ(root.navigator()->top(), page);
}

TEST(GlobalNavigationTest, DoesNothingWithoutAMountedNavigator)
{
    // Precondition: a navigator left over from another test would make the calls below act on it.
    ASSERT_EQ(AppNavigator::global(), nullptr);
    bool called = false;
    popGlobal(QStringLiteral("x"));
    // The guarded pointer turns null when the page is deleted, which may happen only once the
    // event loop runs.
    QPointer<QWidget> page = new QWidget();
    pushGlobal(page, [&](const QVariant&) { called = true; });
    EXPECT_TRUE(waitUntil([&] { return page.isNull(); })) << "an unplaced page is released";
    EXPECT_FALSE(called);
}

TEST(GlobalNavigationTest, PopHandsTheResultToWhoeverPushed)
{
    AppNavigator nav;
    nav.push(new QWidget());
    QVariant result;
    pushGlobal(new QWidget(), [&](const QVariant& r) { result = r; });
    EXPECT_EQ(nav.depth(), 2);
    popGlobal(QStringLiteral("picked"));
    EXPECT_EQ(result.toString(), QStringLiteral("picked"));
    EXPECT_EQ(nav.depth(), 1);
    popGlobal();
    EXPECT_EQ(nav.depth(), 1) << "the first page stays";
    // Unlike a pop, this replaces even the first page: the new page goes in and the old one goes
    // out, so the depth is still 1.
    nav.pushAndRemoveAll(new QWidget());
    EXPECT_EQ(nav.depth(), 1);
}
