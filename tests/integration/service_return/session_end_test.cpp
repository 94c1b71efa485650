// A session the service lost (it was restarted with fresh state) against a
// service of the test's own: the rejected request first tries to renew the
// token, and once that is refused too the sign-in page says the session
// ended and keeps the e-mail address.
#include "service_return_fixture.h"

#include "data/network/network_handler.h"
#include "support/fakes/memory_token_dao.h"
#include "res/strings/custom_localizations_delegate.h"
#include "ui/home/home_tab.h"
#include "ui/login/login_field.h"
#include "ui/login/login_notice.h"
#include "ui/login/login_page.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>

namespace {

// The requests the service received whose path holds `marker`.
QJsonArray requestsWith(const QString& serviceUrl, const QString& marker)
{
    NetworkHandler control(std::make_shared<MemoryTokenDao>(), nullptr, serviceUrl,
                           ServiceSettings::current().sslConfiguration());
    std::optional<HttpResponse> answer;
    bool failed = false;
    RequestOptions options;
    options.requireAuth = false;
    control.get(ApiRoute("/_test/requests").query(QStringLiteral("marker"), marker),
                [&](const HttpResponse& r) { answer = r; }, [&](const AppError&) { failed = true; }, options);
    if (!waitUntil([&] { return answer || failed; }) || !answer) return {};
    return QJsonDocument::fromJson(answer->body.toUtf8()).array();
}

TEST_F(ServiceReturnTest, ASessionTheServiceLostEndsOnTheSignInPageWithWordsAndTheAddress)
{
    ASSERT_TRUE(startService(false));
    ASSERT_TRUE(signIn());
    openHome();
    home->onPageSelected(static_cast<int>(HomeTab::settings));

    // The service comes back without the session.
    service->stop();
    ASSERT_TRUE(restartService());
    // The next request of a page is refused.
    home->onPageSelected(static_cast<int>(HomeTab::messages));

    LoginPage* signInPage = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            signInPage = qobject_cast<LoginPage*>(navigator.top());
            return signInPage != nullptr;
        },
        kNetworkMs))
        << "the home shell stayed";
    EXPECT_EQ(navigator.depth(), 1);
    EXPECT_EQ(signInPage->emailField()->lineEdit()->text(), QString::fromUtf8(kDemoEmail));
    ASSERT_FALSE(signInPage->notice()->isHidden());
    EXPECT_EQ(signInPage->notice()->text(), CustomLocalizationsDelegate::stringsBase->sessionEnded());
    // Before it ended, the session was asked to renew.
    EXPECT_FALSE(requestsWith(service->url(), QStringLiteral("token/refresh")).isEmpty())
        << "the session ended without asking to renew the token";
}

}  // namespace
