#include "data/api/fax_api_impl.h"
#include "data/api/user_api_impl.h"
#include "loopback_service_fixture.h"
#include "res/strings/custom_localizations_delegate.h"

namespace {

LoopbackHttpsServer::Answer redirect(int status, const QString& location)
{
    return LoopbackHttpsServer::Answer{status, {{"Location", location.toUtf8()}, {"Content-Length", "0"}}, {}};
}

// Two other origins a redirect of the service may point at: another address
// (127.0.0.2) and another port of the same address. Both answer anything, as
// a collector of credentials would.
class RedirectTest : public LoopbackServiceFixture {
protected:
    void SetUp() override
    {
        LoopbackServiceFixture::SetUp();
        if (HasFatalFailure()) return;
        const LoopbackHttpsTrust& trust = LoopbackHttpsTrust::shared();
        const auto collect = [](const Request&) { return json(R"({"token":"t","refresh_token":"r"})"); };
        otherHost = std::make_unique<LoopbackHttpsServer>(QHostAddress(QStringLiteral("127.0.0.2")), trust.certificate,
                                                          trust.key, collect);
        otherPort = std::make_unique<LoopbackHttpsServer>(QHostAddress::LocalHost, trust.certificate, trust.key,
                                                          collect);
        ASSERT_TRUE(otherHost->listening() && otherPort->listening());
        api = std::make_shared<UserAPIImpl>(network, baseApi, tokens, service->origin());
    }

    // Nothing at all reached the other origins.
    void expectNothingElsewhere()
    {
        EXPECT_EQ(otherHost->connections(), 0);
        EXPECT_TRUE(otherHost->requests().isEmpty());
        EXPECT_EQ(otherPort->connections(), 0);
        EXPECT_TRUE(otherPort->requests().isEmpty());
    }

    static QString refusedText() { return CustomLocalizationsDelegate::stringsBase->redirectRefused(); }

    std::unique_ptr<LoopbackHttpsServer> otherHost;
    std::unique_ptr<LoopbackHttpsServer> otherPort;
    std::shared_ptr<UserAPIImpl> api;
};

TEST_F(RedirectTest, AGetIsRedirectedOnlyWithinItsOrigin)
{
    struct Case {
        const char* name;
        int status;
        std::function<QString()> location;
        bool followed;
    };
    const Case cases[] = {
        {"302 to another address", 302, [&] { return otherHost->origin() + "/api/users/me"; }, false},
        {"301 to another address", 301, [&] { return otherHost->origin() + "/collect"; }, false},
        {"307 to another address", 307, [&] { return otherHost->origin() + "/api/users/me"; }, false},
        {"308 to another port", 308, [&] { return otherPort->origin() + "/api/users/me"; }, false},
        {"303 to plain http", 303,
         [&] { return QString(service->origin()).replace(QStringLiteral("https:"), QStringLiteral("http:")) + "/me"; },
         false},
        {"302 within the origin", 302, [] { return QStringLiteral("/api/users/me/moved"); }, true},
        {"307 within the origin, written in full", 307, [&] { return service->origin() + "/api/users/me/moved"; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString location = c.location();
        answer = [&](const Request& r) {
            return r.target.endsWith("/moved") ? json(R"({"id":1})") : redirect(c.status, location);
        };
        const qsizetype before = service->requests().size();
        logger->reports.clear();
        auto [response, error] = run<HttpResponse>(
            [&](auto ok, auto fail) { network->get(ApiRoute("/api/users/me"), ok, fail); });
        expectNothingElsewhere();
        if (c.followed) {
            ASSERT_TRUE(response) << error->describe().toStdString();
            EXPECT_EQ(response->statusCode, 200);
            EXPECT_EQ(response->body, QStringLiteral(R"({"id":1})"));
            ASSERT_EQ(service->requests().size(), before + 2);
            // Within the origin the bearer goes along.
            EXPECT_EQ(service->requests().last().headers.value("authorization"), "bearer secret-access");
        } else {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->describe().toStdString(), refusedText().toStdString());
            EXPECT_EQ(service->requests().size(), before + 1);
            ASSERT_EQ(logger->reports.size(), 1);
            EXPECT_EQ(logger->reports[0].toStdString(), ("<- EXCEPTION: " + refusedText() + " (/api/users/me)").toStdString());
        }
    }
}

TEST_F(RedirectTest, SignInCodeCheckAndUploadNeverSendTheirSecretsToAnotherOrigin)
{
    FaxApiImpl faxes(network, baseApi);
    using Done = std::function<void(bool)>;
    const auto signIn = [&](Done ok, NetworkHandler::OnFailure fail) {
        api->authentication(QStringLiteral("user@quorvix.test"), QStringLiteral("secret-password"),
                            QStringLiteral("device"), QStringLiteral("{}"), [ok](LoginModel) { ok(true); }, fail);
    };
    const auto codeCheck = [&](Done ok, NetworkHandler::OnFailure fail) {
        api->twoFactorCheckCode(QStringLiteral("424242"), QStringLiteral("session=secret-cookie"),
                                QStringLiteral("sign-in-token"), QStringLiteral("device"), QStringLiteral("{}"),
                                [ok](LoginModel) { ok(true); }, fail);
    };
    const auto upload = [&](Done ok, NetworkHandler::OnFailure fail) {
        faxes.sendNewFax(NewFaxModel{QStringLiteral("+15550100"), QStringLiteral("Ann"), QStringLiteral("+15550101"),
                                     QStringLiteral("secret-notes"), {}},
                         ok, fail);
    };
    struct Case {
        const char* name;
        int status;
        std::function<void(Done, NetworkHandler::OnFailure)> call;
        QByteArray secret;  // in what the service itself received
    };
    const Case cases[] = {
        {"sign-in, 307", 307, signIn, "secret-password"},
        {"sign-in, 308", 308, signIn, "secret-password"},
        {"sign-in, 302", 302, signIn, "secret-password"},
        {"code check, 307", 307, codeCheck, "424242"},
        {"code check, 308", 308, codeCheck, "424242"},
        {"fax upload, 307", 307, upload, "secret-notes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer = [&](const Request& r) { return redirect(c.status, otherHost->origin() + QString::fromUtf8(r.target)); };
        auto [done, error] = run<bool>(c.call);
        expectNothingElsewhere();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->describe().toStdString(), refusedText().toStdString());
        ASSERT_FALSE(service->requests().isEmpty());
        EXPECT_TRUE(service->requests().last().body.contains(c.secret));
    }
}

} // namespace

namespace {

// Each hop of a chain is checked: one within the origin, then one out of it,
// stops at the second. The body follows the first (a 307 keeps it) and never
// the second.
TEST_F(RedirectTest, AChainThatLeavesTheOriginAfterAHopWithinItIsRefused)
{
    answer = [&](const Request& r) {
        return r.target.startsWith("/hop") ? redirect(302, otherHost->origin() + "/collect") : redirect(307, "/hop");
    };
    auto [response, error] = run<HttpResponse>([&](auto ok, auto fail) {
        network->postWithEncode(ApiRoute("/api/x"), QStringLiteral("{\"p\":\"secret\"}"), ok, fail);
    });
    expectNothingElsewhere();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->describe().toStdString(), refusedText().toStdString());
    ASSERT_EQ(service->requests().size(), 2);
    EXPECT_EQ(service->requests()[1].target, "/hop");
}

} // namespace
