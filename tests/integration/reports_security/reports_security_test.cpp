// The call report and the security page against the local test service:
// the real pages, controllers and repositories of the production registry.
// The report shows each period's figures of the demo domain (the service
// adds up the days each period holds); the security page trusts this
// computer with the right password, and not with a wrong one.
#include "access/access_manager.h"
#include "data/network/network_status_handler.h"
#include "data/secure/secure_store.h"
#include "di/injector.h"
#include "domain/repository/user_repository.h"
#include "platform/core/platform_services.h"
#include "support/current_strings.h"
#include "support/fakes/fake_network_status_handler.h"
#include "support/fakes/fake_preferences.h"
#include "support/fakes/in_memory_secure_store_backend.h"
#include "support/registry_scope.h"
#include "support/wait.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/base/notices/snack_bar_view.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/settings/call_report/call_report_figures.h"
#include "ui/settings/call_report/call_report_page.h"
#include "ui/settings/call_report/call_report_period.h"
#include "ui/settings/security/security_config_page.h"
#include "ui/settings/security/security_password_sheet.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kNetworkMs = 20000;

// The demo domain's report days of the service's fixture, by days before
// today: calls received, answered and missed, longest talk in seconds, and
// the counts of extension 1001 (in, out), 1002 (out) and 1099 (in).
struct ReportDay {
    int daysAgo;
    int received;
    int answered;
    int missed;
    int longestTalk;
    int in1001;
    int out1001;
    int out1002;
    int in1099;
};
const ReportDay kDays[] = {
    {0, 1, 1, 0, 60, 1, 1, 0, 0},      {1, 2, 1, 1, 300, 2, 1, 1, 0},      {5, 4, 4, 0, 59, 4, 0, 2, 0},
    {20, 8, 6, 2, 2400, 6, 2, 0, 2},   {100, 16, 16, 0, 2700, 10, 4, 0, 6},
};

class ReportsSecurityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* v : {"QUORVIX_TEST_SERVICE_URL", "QUORVIX_CONFIG"}) {
            if (qEnvironmentVariableIsEmpty(v))
                GTEST_FAIL() << v << " is not set: run the tests through tests/peers/with-peers (scripts/test)";
        }
        start();
        nav = std::make_unique<AppNavigator>();
        nav->resize(1200, 800);
        caller = new QWidget();
        nav->push(caller);
        nav->show();
    }

    void TearDown() override
    {
        if (SnackBarView* view = SnackBarView::shownIn(nav.get())) view->dismiss();
        nav.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        registry.reset();
        SecureStore::setInstanceForTesting(nullptr);
        PlatformServices::install({});
    }

    // This computer: a secure store and preferences of its own (so a device
    // of its own), and the production registry.
    void start()
    {
        registry = std::make_unique<RegistryScope>(true);
        Injector& injector = registry->injector();
        auto prefs = std::make_shared<FakePreferences>();
        PlatformServices services;
        services.preferences = prefs;
        PlatformServices::install(services);
        SecureStore::setInstanceForTesting(
            std::make_shared<SecureStore>(std::make_shared<InMemorySecureStoreBackend>(), prefs));
        injector.replaceSingletonForTesting<NetworkStatusHandler>(
            [](Injector&) { return std::make_shared<FakeNetworkStatusHandler>(NetworkStatus::ethernet); });
    }

    std::shared_ptr<UserRepository> users() { return registry->injector().getDependency<UserRepository>(); }

    Result<LoginModel> login(const QString& email, const QString& password)
    {
        std::optional<Result<LoginModel>> answer;
        users()->login(email, password, [&](Result<LoginModel> r) { answer = std::move(r); });
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }, kNetworkMs));
        return answer.value_or(Result<LoginModel>::error(QStringLiteral("no answer")));
    }

    // Signs in to the account with the second factor, without trusting
    // this computer.
    void signInWithCode()
    {
        const Result<LoginModel> first = login(QStringLiteral("secure@quorvix.test"), QStringLiteral("Secure-Passw0rd"));
        ASSERT_TRUE(first.isSuccess());
        ASSERT_TRUE(first.value().twoFaEnabled && !first.value().authCompleted) << "the code is asked";
        std::optional<Result<LoginModel>> passed;
        users()->twoFactorCheckCode(QStringLiteral("424242"), false, [&](Result<LoginModel> r) { passed = std::move(r); });
        ASSERT_TRUE(waitUntil([&] { return passed.has_value(); }, kNetworkMs));
        ASSERT_TRUE(passed->isSuccess());
    }

    // Whether the service asks this computer for the code at the next sign-in.
    bool codeAskedAgain()
    {
        const Result<LoginModel> again = login(QStringLiteral("secure@quorvix.test"), QStringLiteral("Secure-Passw0rd"));
        EXPECT_TRUE(again.isSuccess());
        return again.isSuccess() && !again.value().authCompleted;
    }

    SecurityConfigPage* openSecurity()
    {
        auto* page = new SecurityConfigPage();
        NavigationUtils::push(caller, page);
        EXPECT_TRUE(waitUntil([&] { return page->twoFactorSection()->isVisibleTo(page); }, 5000));
        return page;
    }

    // Types `password` into the sheet of the page's button and confirms it.
    void confirmTrust(SecurityConfigPage* page, const QString& password)
    {
        ASSERT_TRUE(page->trustButton()->isVisibleTo(page));
        QTest::mouseClick(page->trustButton(), Qt::LeftButton);
        SecurityPasswordSheet* sheet = nullptr;
        ASSERT_TRUE(waitUntil([&] { return nav->top() && (sheet = nav->top()->findChild<SecurityPasswordSheet*>()); },
                              5000));
        QTest::keyClicks(sheet->passwordField()->lineEdit(), password);
        QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return nav->top() == page && !page->loadingLayer()->isVisibleTo(page); }, kNetworkMs));
    }

    QString snackbar() const
    {
        SnackBarView* view = SnackBarView::shownIn(nav.get());
        return view ? view->message() : QString();
    }

    std::unique_ptr<RegistryScope> registry;
    std::unique_ptr<AppNavigator> nav;
    QWidget* caller = nullptr;
};

}  // namespace

// Each of the six periods shows the sum of the demo domain's days that it
// holds: the received calls and the longest talk on the cards, the rows of
// the extensions and the totals row.
TEST_F(ReportsSecurityTest, ReportsOfEachPeriodForTheDemoDomain)
{
    ASSERT_TRUE(login(QStringLiteral("demo@quorvix.test"), QStringLiteral("Demo-Passw0rd")).isSuccess());
    registry->injector().getDependency<AccessManager>()->determinateAppAccess();
    auto* page = new CallReportPage();
    NavigationUtils::push(caller, page);
    const QDate today = QDate::currentDate();

    for (int range = 0; range < CallReportPeriod::kRangeCount; ++range) {
        SCOPED_TRACE(range);
        if (range > 0) page->selectRange(range);
        EXPECT_EQ(page->chipText(), page->rangeLabels().value(range));
        ASSERT_TRUE(waitUntil([&] { return !page->loadingLayer()->isVisibleTo(page); }, kNetworkMs));
        ASSERT_TRUE(snackbar().isEmpty()) << snackbar().toStdString();

        const CallReportPeriod period = CallReportPeriod::of(range, QDateTime::currentDateTime());
        int received = 0, answered = 0, missed = 0, longest = 0, in1001 = 0, out1001 = 0, out1002 = 0, in1099 = 0;
        for (const ReportDay& day : kDays) {
            const QDate date = today.addDays(-day.daysAgo);
            if (date < period.start.date() || date > period.end.date()) continue;
            received += day.received;
            answered += day.answered;
            missed += day.missed;
            longest = std::max(longest, day.longestTalk);
            in1001 += day.in1001;
            out1001 += day.out1001;
            out1002 += day.out1002;
            in1099 += day.in1099;
        }
        EXPECT_EQ(page->cardValue(CallReportPage::Received), QString::number(received));
        EXPECT_EQ(page->cardValue(CallReportPage::Answered), QString::number(answered));
        EXPECT_EQ(page->cardValue(CallReportPage::Missed), QString::number(missed));
        EXPECT_EQ(page->cardValue(CallReportPage::LongestTalk), CallReportFigures::duration(longest));

        QList<QStringList> expected;
        if (in1001 + out1001)
            expected << QStringList{"1001-Dana Demo", QString::number(in1001 + out1001), QString::number(in1001),
                                    QString::number(out1001)};
        if (out1002) expected << QStringList{"1002-Sam Secure", QString::number(out1002), "0", QString::number(out1002)};
        if (in1099) expected << QStringList{"1099-Front desk", QString::number(in1099), QString::number(in1099), "0"};
        const int total = in1001 + out1001 + out1002 + in1099;
        expected << QStringList{"Totals", QString::number(total), QString::number(in1001 + in1099),
                                QString::number(out1001 + out1002)};
        const QList<QStringList> cells = page->tableCells();
        EXPECT_EQ(cells.mid(1), expected);
    }
    // Today holds one day, the year at least today and yesterday's.
    EXPECT_NE(page->cardValue(CallReportPage::Received), QStringLiteral("0"));
}

// A wrong password says so, sends no trust request, and the service still
// asks this computer for the code.
TEST_F(ReportsSecurityTest, AWrongPasswordLeavesThisComputerUntrusted)
{
    signInWithCode();
    if (HasFatalFailure()) return;
    SecurityConfigPage* page = openSecurity();
    EXPECT_TRUE(page->twoFactorMarkedOn());
    confirmTrust(page, QStringLiteral("Not-The-Passw0rd"));
    if (HasFatalFailure()) return;
    EXPECT_EQ(snackbar(), s().errorValidatingPassword());
    EXPECT_TRUE(page->trustButton()->isVisibleTo(page));
    EXPECT_FALSE(users()->getTrustDeviceInfo());
    EXPECT_TRUE(codeAskedAgain());
}

// The right password trusts this computer: the page says so, and the next
// sign-in on it needs no code.
TEST_F(ReportsSecurityTest, TheRightPasswordTrustsThisComputer)
{
    signInWithCode();
    if (HasFatalFailure()) return;
    SecurityConfigPage* page = openSecurity();
    confirmTrust(page, QStringLiteral("Secure-Passw0rd"));
    if (HasFatalFailure()) return;
    EXPECT_TRUE(snackbar().isEmpty()) << snackbar().toStdString();
    EXPECT_TRUE(page->trustedText()->isVisibleTo(page));
    EXPECT_FALSE(page->trustButton()->isVisibleTo(page));
    EXPECT_TRUE(users()->getTrustDeviceInfo());
    EXPECT_FALSE(codeAskedAgain());
}
