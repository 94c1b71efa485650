// The home shell's controller: network and quality toasts, re-registration,
// the update check, the settings badge, view states, the forced sign-out and
// its lifecycle.
#include "home_fakes.h"
#include "support/current_strings.h"
#include "support/wait.h"

#include <gtest/gtest.h>

namespace {

const QString kSlowToast = QStringLiteral(u"\u26A0\uFE0F  ") +
                           QStringLiteral("Your connection is too slow to make calls. Please switch to a Wi-Fi network.");

class HomeBlocTest : public ::testing::Test {
protected:
    void SetUp() override { bloc = services.makeBloc(); }
    void TearDown() override { bloc->dispose(); }

    HomeServices services;
    std::shared_ptr<HomeBloC> bloc;
};

} // namespace

// Connectivity: every offline value toasts, the way back toasts once and
// registers SIP once, and a change between two online kinds shows nothing.
TEST_F(HomeBlocTest, ConnectivityToastsAndRegistrationFollowTheStatusSequence)
{
    using N = NetworkStatus;
    struct Case {
        const char* name;
        QList<N> statuses;
        QStringList toasts;
        int registrations;
    };
    const Case cases[] = {
        {"online at start", {N::wifi}, {}, 0},
        {"offline at start", {N::none}, {s().noNetwork()}, 0},
        {"offline repeats", {N::none, N::none, N::none}, {s().noNetwork(), s().noNetwork(), s().noNetwork()}, 0},
        {"back online", {N::none, N::wifi}, {s().noNetwork(), s().networkAvailable()}, 1},
        {"between online kinds", {N::wifi, N::ethernet, N::other, N::mobile}, {}, 0},
        {"back, then the same kind again", {N::none, N::ethernet, N::ethernet}, {s().noNetwork(), s().networkAvailable()}, 1},
        {"twice away and back", {N::none, N::wifi, N::none, N::other},
         {s().noNetwork(), s().networkAvailable(), s().noNetwork(), s().networkAvailable()}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HomeServices fresh;
        auto home = fresh.makeBloc();
        home->initNetworkStatusSubscriptions();
        for (N status : c.statuses) fresh.network->notify(status);
        EXPECT_EQ(fresh.toastTexts(), c.toasts);
        EXPECT_EQ(fresh.callManager->registers, c.registrations);
        for (const ShownToast& t : fresh.toasts) EXPECT_EQ(t.options.toastLength, AppToast::Length::longLength);
        home->dispose();
    }
}

// The status stream replays its latest value: subscribing again does not
// listen twice, and a status known before the page opened counts at once.
TEST_F(HomeBlocTest, ResubscribingListensOnceAndTakesTheLatestStatus)
{
    services.network->notify(NetworkStatus::none);
    bloc->initNetworkStatusSubscriptions();
    bloc->initNetworkStatusSubscriptions();
    EXPECT_EQ(services.toastTexts(), QStringList({s().noNetwork(), s().noNetwork()}));
    services.network->notify(NetworkStatus::wifi);
    EXPECT_EQ(services.toastTexts().count(s().networkAvailable()), 1);
    EXPECT_EQ(services.callManager->registers, 1);
}

// Critical samples 0, 60, 120 and 121 seconds after the first toast: toasts
// at 0 and 121 only; poor and good samples never toast.
TEST_F(HomeBlocTest, TheSlowNetworkToastWaitsMoreThan120Seconds)
{
    bloc->initNetworkQualityMonitor();
    EXPECT_TRUE(services.toasts.isEmpty()) << "the monitor's first sample has quality none";
    const QDateTime start = services.clock;
    struct Step {
        int second;
        NetworkQuality quality;
        bool toast;
    };
    const Step steps[] = {
        {0, NetworkQuality::critical, true},   {60, NetworkQuality::critical, false},
        {90, NetworkQuality::poor, false},     {120, NetworkQuality::critical, false},
        {121, NetworkQuality::critical, true}, {200, NetworkQuality::good, false},
        {241, NetworkQuality::critical, false}, {242, NetworkQuality::critical, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.second);
        const qsizetype before = services.toasts.size();
        services.clock = start.addSecs(step.second);
        services.quality->publish(step.quality);
        EXPECT_EQ(services.toasts.size() - before, step.toast ? 1 : 0);
    }
    ASSERT_FALSE(services.toasts.isEmpty());
    const ShownToast& t = services.toasts.first();
    EXPECT_EQ(t.text, kSlowToast);
    EXPECT_EQ(t.options.gravity, ToastView::Gravity::top);
    EXPECT_EQ(t.options.backgroundColor, QColor::fromRgba(0xFFD32F2F));
    EXPECT_EQ(t.options.textColor, QColor(Qt::white));
    EXPECT_EQ(t.options.fontSize, 14);
    EXPECT_EQ(t.options.toastLength, AppToast::Length::longLength);
}

// A sample in which no probe answered is a service that cannot be reached:
// the banner stays from that sample until one in which a probe answered,
// however long that takes and however soon it comes again, and no toast
// calls it a slow network. Offline samples (quality none) leave it as it is.
TEST_F(HomeBlocTest, TheUnreachableServiceBannerStaysUntilTheServiceAnswers)
{
    struct Step {
        int second;
        NetworkQuality quality;
        bool answered;
        bool banner;
        bool toast;
    };
    const Step steps[] = {
        {0, NetworkQuality::critical, false, true, false},   {20, NetworkQuality::critical, false, true, false},
        {80, NetworkQuality::critical, false, true, false},  {130, NetworkQuality::critical, false, true, false},
        {140, NetworkQuality::none, false, true, false},     {150, NetworkQuality::good, true, false, false},
        {160, NetworkQuality::critical, false, true, false}, {230, NetworkQuality::critical, false, true, false},
        {240, NetworkQuality::poor, true, false, false},     {400, NetworkQuality::critical, true, false, true},
    };
    bloc->initNetworkQualityMonitor();
    std::vector<bool> shown;
    Subscription sub = bloc->serviceUnreachableStream().listen([&](const bool& on) { shown.push_back(on); });
    EXPECT_EQ(shown, std::vector<bool>{false}) << "the monitor's first sample has quality none";
    const QDateTime start = services.clock;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.second);
        const qsizetype before = services.toasts.size();
        services.clock = start.addSecs(step.second);
        services.quality->publish(step.quality, step.answered);
        EXPECT_EQ(bloc->serviceUnreachableStream().value(), step.banner);
        EXPECT_EQ(services.toasts.size() - before, step.toast ? 1 : 0);
    }
    EXPECT_EQ(services.toastTexts(), QStringList{kSlowToast});
    // It follows the service, not every sample.
    EXPECT_EQ(shown, (std::vector<bool>{false, true, false, true, false}));
}

// A home page opened while the service cannot be reached shows the banner
// at once.
TEST_F(HomeBlocTest, TheBannerTakesTheLatestSample)
{
    services.quality->publish(NetworkQuality::critical, false);
    bloc->initNetworkQualityMonitor();
    EXPECT_TRUE(bloc->serviceUnreachableStream().value());
    EXPECT_TRUE(services.toasts.isEmpty());
}

// 120.9 seconds counts as 120 whole seconds: no second toast yet.
TEST_F(HomeBlocTest, TheQualityRuleCountsWholeSeconds)
{
    bloc->initNetworkQualityMonitor();
    services.quality->publish(NetworkQuality::critical);
    services.clock = services.clock.addMSecs(120900);
    services.quality->publish(NetworkQuality::critical);
    EXPECT_EQ(services.toasts.size(), 1);
    services.clock = services.clock.addMSecs(100);
    services.quality->publish(NetworkQuality::critical);
    EXPECT_EQ(services.toasts.size(), 2);
}

// The update check sends the application's version and publishes the
// answer; an error answer publishes nothing; a version that cannot be read
// puts the internal-error text on the error stream.
TEST_F(HomeBlocTest, TheUpdateCheckPublishesTheServicesAnswer)
{
    std::optional<bool> seen;
    Subscription sub = bloc->verifyUpdateStream().listen([&](const bool& v) { seen = v; });
    EXPECT_EQ(seen, false) << "false until the check answers";

    services.configs->updateAnswer = Result<bool>::success(false);
    bloc->verifyRequireUpdate();
    EXPECT_EQ(services.configs->versionsAsked, QStringList{QStringLiteral("2.4.1")});
    EXPECT_EQ(seen, false);

    services.configs->updateAnswer = Result<bool>::success(true);
    bloc->verifyRequireUpdate();
    EXPECT_EQ(seen, true);

    seen.reset();
    services.configs->updateAnswer = Result<bool>::error(AppError("offline"));
    bloc->verifyRequireUpdate();
    EXPECT_FALSE(seen.has_value());
    EXPECT_FALSE(bloc->errorMessageStream().hasValue()) << "an error answer is only logged";

    services.version.clear();
    bloc->verifyRequireUpdate();
    ASSERT_TRUE(bloc->errorMessageStream().hasValue());
    EXPECT_EQ(bloc->errorMessageStream().value(), s().internalServerError());
}

// The settings badge: 1 for a balance due, 1 for a denied permission, both 2;
// from memory (checkMenuStatus) or from the service (checkInitMenuStatus).
TEST_F(HomeBlocTest, TheSettingsBadgeCountsTheBalanceAndADeniedPermission)
{
    struct Case {
        double balance;
        bool denied;
        int badge;
    };
    const Case cases[] = {{0, false, 0}, {0.01, false, 1}, {-5, false, 0}, {0, true, 1}, {120.5, true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.balance);
        services.permissions->denied = c.denied;
        services.billing->balance = c.balance;
        services.billing->serviceBalance = 0;
        bloc->checkMenuStatus();
        EXPECT_EQ(bloc->notificationMenuStatusStream().value(), c.badge);
        services.billing->balance = 0;
        services.billing->serviceBalance = c.balance;
        bloc->checkInitMenuStatus();
        EXPECT_EQ(bloc->notificationMenuStatusStream().value(), c.badge);
    }
}

// init() registers the view-state slot; every state reaches stream(), and a
// state that arrives after dispose() is dropped.
TEST_F(HomeBlocTest, ViewStatesOfTheCallManagerReachTheStream)
{
    struct SlotCallManager : FakeSipCallManager {
        ViewAction action;
        void setViewCallAction(ViewAction a) override { action = std::move(a); }
    };
    auto manager = std::make_shared<SlotCallManager>();
    services.callManager = manager;
    auto home = services.makeBloc();
    home->init();
    ASSERT_TRUE(manager->action);
    QList<CallViewState> seen;
    Subscription sub = home->stream().listen([&](const CallViewState& v) { seen << v; });
    manager->action(CallViewState::GO_TO);
    manager->action(CallViewState::IN_PROGRESS_IN);
    EXPECT_EQ(seen, QList<CallViewState>({CallViewState::GO_TO, CallViewState::IN_PROGRESS_IN}));
    home->dispose();
    manager->action(CallViewState::NONE);
    EXPECT_EQ(seen.size(), 2);
    home.reset();
    manager->action(CallViewState::NONE);  // the controller is gone: nothing happens
}

// The forced sign-out skips the push token and answers true even when the
// sign-out failed.
TEST_F(HomeBlocTest, TheForcedSignOutKeepsThePushTokenAndAlwaysAnswersTrue)
{
    for (bool fails : {false, true}) {
        services.users->calls.clear();
        services.users->logOutAnswer = fails ? Result<bool>::error(AppError("keyring locked")) : Result<bool>::success(true);
        std::optional<bool> answer;
        bloc->forceLogoutForNoValidToken([&](bool done) { answer = done; });
        EXPECT_EQ(answer, true);
        EXPECT_EQ(services.users->calls, QStringList{QStringLiteral("logOut:forced")});
    }
    EXPECT_TRUE(services.fcm->unregistered.empty());
}

// Settings loads ask the call repository and leave failures in the log.
TEST_F(HomeBlocTest, SettingsLoadsOnlyLogTheirFailures)
{
    bloc->loadCallSettings();
    bloc->loadSMSSettings();
    // The repository answers on the event loop.
    EXPECT_TRUE(waitUntil([&] { return services.logger->logs.size() >= 2; }));
    EXPECT_EQ(services.logger->logs.size(), 2) << services.logger->logs.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(bloc->errorMessageStream().hasValue());
}

// A user without the texting role never subscribes: dispose() completes,
// later network values and samples change nothing.
TEST_F(HomeBlocTest, DisposeWithoutARealTimeSubscriptionStopsEverything)
{
    bloc->initNetworkStatusSubscriptions();
    bloc->initNetworkQualityMonitor();
    bloc->dispose();
    services.network->notify(NetworkStatus::none);
    services.quality->publish(NetworkQuality::critical);
    EXPECT_TRUE(services.toasts.isEmpty());
    EXPECT_TRUE(bloc->notificationMenuStatusStream().isClosed());
    EXPECT_TRUE(bloc->verifyUpdateStream().isClosed());
    EXPECT_TRUE(bloc->stream().isClosed());
    bloc->checkMenuStatus();  // publishing on a closed stream does nothing
}

// Missing services (a build that does not register them) are skipped.
TEST_F(HomeBlocTest, AControllerWithoutOptionalServicesStillRuns)
{
    auto home = std::make_shared<HomeBloC>(nullptr, nullptr, services.logger, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           services.environment());
    HomeBloC& bare = *home;
    bool checked = false;
    bare.checkPermissions([&] { checked = true; });
    EXPECT_TRUE(checked);
    bare.initNetworkStatusSubscriptions();
    bare.initNetworkQualityMonitor();
    bare.init();
    bare.loadCallSettings();
    bare.checkInitMenuStatus();
    EXPECT_EQ(bare.notificationMenuStatusStream().value(), 0);
    std::optional<bool> out;
    bare.forceLogoutForNoValidToken([&](bool v) { out = v; });
    EXPECT_EQ(out, true);
    std::optional<bool> handled;
    bare.eventReceivedFromRealTime({QString(), QStringLiteral("message"),
                                    QStringLiteral(R"({"messageDirection":"inbound","messageFrom":"3055550142",)"
                                                   R"("messageTo":"3055550100","messageUuid":"m1"})"),
                                    0},
                                   [&](bool v) { handled = v; });
    EXPECT_EQ(handled, true);
    bare.dispose();
}
