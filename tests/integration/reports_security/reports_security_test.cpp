// The call report and the security page against the local test service:
// the real pages, controllers and repositories of the production registry.
// The report shows each period's figures of the demo domain (the service
// adds up the days each period holds); the security page trusts this
// computer with the right password, and not with a wrong one.
#include "access/access_manager.h"
#include "data/network/network_status_handler.h"
#include "data/secure/secure_store.h"
#include "di/injector.h"
#include "domain/repository/call_repository.h"
#include "domain/repository/user_repository.h"
#include "res/strings/custom_localizations_delegate.h"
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
#include "ui/settings/call_report/call_report_bloc.h"
#include "ui/settings/call_report/call_report_page.h"
#include "ui/settings/security/security_config_page.h"
#include "ui/settings/security/security_password_sheet.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kNetworkMs = 20000;

// The fixed "now" of the report page: the demo domain's fixed report days of
// the service's fixture (2022-12-31 to 2023-05-17) fall on each period's
// edges from here.
const QDateTime kReportNow(QDate(2023, 5, 17), QTime(15, 0), Qt::LocalTime);

// What one period shows: the chip's label in English and Spanish, the cards
// (received, answered, missed, longest talk) and the rows below the header
// (extension, calls, in, out), totals last.
struct ReportPeriodCase {
    QString english;
    QString spanish;
    QString received, answered, missed, longestTalk;
    QList<QStringList> rows;
};

const QList<ReportPeriodCase>& reportPeriods()
{
    static const QList<ReportPeriodCase> periods = {
        {"Today", "Hoy", "1", "1", "0", "01:00",
         {{"1001-Dana Demo", "2", "1", "1"}, {"Totals", "2", "1", "1"}}},
        {"Yesterday", "Ayer", "2", "1", "1", "05:00",
         {{"1001-Dana Demo", "3", "2", "1"}, {"1002-Sam Secure", "1", "0", "1"}, {"Totals", "4", "2", "2"}}},
        {"Last 7 days", QStringLiteral(u"Últimos 7 días"), "7", "6", "1", "05:00",
         {{"1001-Dana Demo", "9", "7", "2"}, {"1002-Sam Secure", "3", "0", "3"}, {"Totals", "12", "7", "5"}}},
        {"This month", "Este mes", "15", "12", "3", "01:02",
         {{"1001-Dana Demo", "17", "13", "4"}, {"1002-Sam Secure", "3", "0", "3"}, {"1099-Front desk", "2", "2", "0"},
          {"Totals", "22", "15", "7"}}},
        {"Last 30 days", QStringLiteral(u"Últimos 30 días"), "63", "58", "5", "01:30",
         {{"1001-Dana Demo", "31", "23", "8"}, {"1002-Sam Secure", "6", "0", "6"}, {"1099-Front desk", "13", "13", "0"},
          {"Totals", "50", "36", "14"}}},
        {"Year to date", QStringLiteral(u"Este año"), "255", "246", "9", "02:00",
         {{"1001-Dana Demo", "32", "24", "8"}, {"1002-Sam Secure", "6", "0", "6"}, {"1099-Front desk", "14", "14", "0"},
          {"Totals", "52", "38", "14"}}},
    };
    return periods;
}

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

// Each of the six periods, from a fixed "now", shows the figures of the
// demo domain's days that it holds, under its label, in both languages.
TEST_F(ReportsSecurityTest, ReportsOfEachPeriodForTheDemoDomain)
{
    ASSERT_TRUE(login(QStringLiteral("demo@quorvix.test"), QStringLiteral("Demo-Passw0rd")).isSuccess());
    registry->injector().getDependency<AccessManager>()->determinateAppAccess();
    const struct {
        AppLocale locale;
        QStringList header;
    } languages[] = {{AppLocale::english(), {"Extension", "Calls", "In", "Out"}},
                     {AppLocale::spanish(), {QStringLiteral(u"Extensión"), "Llamadas", "Ent.", "Sal."}}};
    for (const auto& language : languages) {
        SCOPED_TRACE(language.locale.languageCode.toStdString());
        CustomLocalizationsDelegate().load(language.locale);
        registry->injector().replaceSingletonForTesting<CallReportBloC>([](Injector& i) {
            return std::make_shared<CallReportBloC>(i.getDependency<CallRepository>(), i.getLogger(),
                                                    [] { return kReportNow; });
        });
        auto* page = new CallReportPage();
        NavigationUtils::push(caller, page);
        for (int range = 0; range < reportPeriods().size(); ++range) {
            const ReportPeriodCase& c = reportPeriods()[range];
            SCOPED_TRACE(c.english.toStdString());
            if (range > 0) page->selectRange(range);
            EXPECT_EQ(page->chipText(), language.locale.languageCode == QStringLiteral("es") ? c.spanish : c.english);
            ASSERT_TRUE(waitUntil([&] { return !page->loadingLayer()->isVisibleTo(page); }, kNetworkMs));
            ASSERT_TRUE(snackbar().isEmpty()) << snackbar().toStdString();
            EXPECT_EQ(page->cardValue(CallReportPage::Received), c.received);
            EXPECT_EQ(page->cardValue(CallReportPage::Answered), c.answered);
            EXPECT_EQ(page->cardValue(CallReportPage::Missed), c.missed);
            EXPECT_EQ(page->cardValue(CallReportPage::LongestTalk), c.longestTalk);
            const QList<QStringList> cells = page->tableCells();
            ASSERT_FALSE(cells.isEmpty());
            EXPECT_EQ(cells.first(), language.header);
            EXPECT_EQ(cells.mid(1), c.rows);
        }
        NavigationUtils::pop(page);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    CustomLocalizationsDelegate().load(AppLocale::english());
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
