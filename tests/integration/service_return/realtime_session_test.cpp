// The real-time hub refusing the signed-in account's subscription, with the
// program's own registry (its hub client, real-time manager, user repository
// and REST stack) and the home shell against a service of the test's own.
// Nobody touches the window: the hub's refusal alone must lead on.
#include "service_return_fixture.h"

#include "data/dao/user_dao.h"
#include "data/mercure_rt/mercure_rt_manager.h"
#include "data/network/network_handler.h"
#include "res/strings/custom_localizations_delegate.h"
#include "support/fakes/memory_token_dao.h"
#include "ui/login/login_field.h"
#include "ui/login/login_notice.h"
#include "ui/login/login_page.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>

#include <algorithm>

namespace {

class RealtimeSessionTest : public ServiceReturnTest {
protected:
    // The hub's stream breaks, the client waits (3 to 4.5 s, 6 to 9 s while
    // the service is still starting) and subscribes again.
    static constexpr int kHubMs = 40000;

    // A call of the test service's controls, waited for.
    QJsonValue control(const QByteArray& method, const ApiRoute& route, const QJsonObject& body = {})
    {
        NetworkHandler handler(std::make_shared<MemoryTokenDao>(), nullptr, service->url(),
                               ServiceSettings::current().sslConfiguration());
        std::optional<HttpResponse> answer;
        bool failed = false;
        RequestOptions options;
        options.requireAuth = false;
        options.headers = {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
        auto done = [&](const HttpResponse& r) { answer = r; };
        auto fail = [&](const AppError&) { failed = true; };
        if (method == "GET") handler.get(route, done, fail, options);
        else handler.postWithEncode(route, QString::fromUtf8(QJsonDocument(body).toJson()), done, fail, options);
        if (!waitUntil([&] { return answer || failed; }) || !answer) {
            ADD_FAILURE() << "the control " << route.path().toStdString() << " did not answer";
            return {};
        }
        EXPECT_EQ(answer->statusCode, 200) << answer->body.toStdString();
        const QJsonDocument doc = QJsonDocument::fromJson(answer->body.toUtf8());
        return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    }

    int hubSubscribers() { return control("GET", ApiRoute("/_test/subscribers"))[QStringLiteral("count")].toInt(); }

    RealTimeConfiguration storedConfiguration()
    {
        const auto stored = app.injector().getDependency<UserDao>()->getRealTimeConfiguration();
        return stored.value_or(RealTimeConfiguration{});
    }

    // Signed in with the home shell open and its subscription on the hub.
    void openSubscribedHome(bool keepsState)
    {
        ASSERT_TRUE(startService(keepsState));
        ASSERT_TRUE(signIn());
        openHome();
        ASSERT_TRUE(waitUntil([&] { return hubSubscribers() == 1; }, kNetworkMs)) << "the home shell did not subscribe";
    }

    LoginPage* signInPage()
    {
        return qobject_cast<LoginPage*>(navigator.top());
    }
};

// Before: the hub answered 401 at each attempt, the client only tried again
// later, and the window looked signed in until the user clicked something.
TEST_F(RealtimeSessionTest, ASessionTheServiceLostEndsOnTheSignInPageWithoutAClick)
{
    openSubscribedHome(false);

    // The service comes back without the session (as with --reset).
    service->stop();
    ASSERT_TRUE(restartService());

    ASSERT_TRUE(waitUntil([&] { return signInPage() != nullptr; }, kHubMs)) << "the home shell stayed";
    LoginPage* page = signInPage();
    EXPECT_EQ(navigator.depth(), 1);
    EXPECT_EQ(page->emailField()->lineEdit()->text(), QString::fromUtf8(kDemoEmail));
    ASSERT_FALSE(page->notice()->isHidden());
    EXPECT_EQ(page->notice()->text(), CustomLocalizationsDelegate::stringsBase->sessionEnded());
}

// The session goes on, but the hub no longer takes its subscriber token:
// the program asks the service, subscribes with the token it gives now, and
// a message published afterwards arrives.
TEST_F(RealtimeSessionTest, AHubThatRefusesALiveSessionIsSubscribedAgainWithTheTokenTheServiceGivesNow)
{
    openSubscribedHome(false);
    const RealTimeConfiguration before = storedConfiguration();
    ASSERT_FALSE(before.token.isEmpty());
    ASSERT_FALSE(before.topics.isEmpty());
    std::vector<RealTimeEvent> events;
    Subscription received = app.injector().getDependency<MercureRTManager>()->eventGlobalStream().listen(
        [&](const RealTimeEvent& e) { events.push_back(e); });

    control("POST", ApiRoute("/_test/hub/expire"), {{QStringLiteral("token"), before.token}});

    ASSERT_TRUE(waitUntil([&] { return storedConfiguration().token != before.token && hubSubscribers() == 1; },
                          kHubMs))
        << "not subscribed again with a new token";
    const QJsonObject sent =
        control("POST", ApiRoute("/_test/publish"),
                {{QStringLiteral("topic"), before.topics.first()},
                 {QStringLiteral("type"), QStringLiteral("message")},
                 {QStringLiteral("data"), QStringLiteral("{\"after\":\"renewed\"}")}})
            .toObject();
    EXPECT_EQ(sent[QStringLiteral("delivered")].toInt(), 1);
    ASSERT_TRUE(waitUntil(
        [&] { return std::any_of(events.begin(), events.end(), [&](const RealTimeEvent& e) {
                  return e.id == sent[QStringLiteral("id")].toString();
              }); },
        kNetworkMs))
        << "the message published afterwards did not arrive";
    EXPECT_EQ(navigator.top(), static_cast<QWidget*>(home)) << "the live session stays signed in";
    received.cancel();
}

}  // namespace
