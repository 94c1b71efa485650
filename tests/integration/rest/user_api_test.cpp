/*
 * Exercises the user API and the network handler end to end: sign-in, token renewal, error texts,
 * the form of requests and the content of logs. A test signs in or plants a token in the store,
 * may change the service's state through a /_test route, and makes its call through run. It then
 * compares the client's answer with the token store, the log and the service's own record of what
 * arrived. The fixture is new for each test but the service is not, so tests recognise their own
 * requests by a fresh marker, email or device ID.
 */
#include "service_fixture.h"

#include "data/network/upload_status_exception.h"
#include "domain/exceptions/server_exception.h"
#include "domain/exceptions/socket_exception.h"
#include "res/strings/custom_localizations_delegate.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <tuple>

namespace {

// Looks the strings up at each call, so the expected texts follow whichever language is loaded.
// The pointer must be set before the first use.
const StringsBase& S()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

using UserApiTest = ServiceFixture;

// Covers the one-step sign-in: the answer is complete at once, with user, SIP and real-time
// settings, and the stored token works for the next request.
TEST_F(UserApiTest, SignInWithoutSecondFactorAnswersTheWholeSignIn)
{
    const LoginModel login = signIn(QString::fromUtf8(kDemoEmail), QString::fromUtf8(kDemoPassword));
    EXPECT_FALSE(login.twoFaEnabled);
    EXPECT_TRUE(login.authCompleted);
    EXPECT_FALSE(login.token.token.isEmpty());
    EXPECT_TRUE(login.token.refreshToken && !login.token.refreshToken->isEmpty());
    // Asserted, not just expected, because the lines below read through the optional. The same
    // holds for sipConfig and realTimeConfiguration.
    ASSERT_TRUE(login.user);
    EXPECT_EQ(login.user->id, QStringLiteral("101"));
    EXPECT_TRUE(login.user->roles.contains(QStringLiteral("ROLE_EXTENSION_CALL")));
    ASSERT_TRUE(login.user->sipConfig);
    EXPECT_EQ(login.user->sipConfig->extension, QStringLiteral("1001"));
    ASSERT_TRUE(login.realTimeConfiguration);
    EXPECT_TRUE(login.realTimeConfiguration->mercureHub.startsWith(serviceUrl));
    // This account's sign-in sets 480. An answer that names no length leaves 320 instead, as the
    // refresh test shows.
    EXPECT_EQ(tokens->msgLength, 480);
    ASSERT_TRUE(login.headers);
    // There is nothing to carry over to a code check when the account has no second factor.
    EXPECT_EQ(login.getExtraInfoForTwoFactor(), std::nullopt);

    // getUser is given no token: it relies on the one signIn has put in the store.
    auto me = run<User>([&](auto ok, auto fail) { api->getUser(ok, fail); });
    ASSERT_TRUE(me.value) << me.error->describe().toStdString();
    EXPECT_EQ(me.value->fullName(), QStringLiteral("Dana Demo"));
    EXPECT_EQ(me.value->domainsUsers.size(), 2);
}

// The steps build on one another: the password opens a sign-in, the code completes it, the device
// is then trusted, and a second sign-in from the same device needs no code.
TEST_F(UserApiTest, SignInWithSecondFactorNeedsTheCodeThenTrustsTheDevice)
{
    const LoginModel first = signIn(QString::fromUtf8(kSecureEmail), QString::fromUtf8(kSecurePassword));
    EXPECT_TRUE(first.twoFaEnabled);
    EXPECT_FALSE(first.authCompleted);
    // The session cookie ties a later code to this sign-in, so it has to be passed to each code
    // check.
    const std::optional<QString> cookie = first.getExtraInfoForTwoFactor();
    ASSERT_TRUE(cookie);
    EXPECT_TRUE(cookie->startsWith(QLatin1String("PHPSESSID=")));
    EXPECT_EQ(tokens->msgLength, 320);

    // The wrong code goes first and the right one reuses the same cookie, which shows that a
    // refused code leaves the sign-in open.
    auto wrong = run<LoginModel>([&](auto ok, auto fail) {
        api->twoFactorCheckCode(QStringLiteral("000000"), *cookie, QString(), deviceId(), QStringLiteral("{}"), ok, fail);
    });
    ASSERT_TRUE(wrong.error);
    const auto* e = wrong.error->as<ServerException>();
    ASSERT_TRUE(e) << wrong.error->describe().toStdString();
    // A 401 for a code gets its own text. It is neither treated as an expired token nor given the
    // text for wrong credentials.
    EXPECT_EQ(e->code(), 401);
    EXPECT_EQ(e->message(), S().notValidTwoFactorCode());

    auto right = run<LoginModel>([&](auto ok, auto fail) {
        api->twoFactorCheckCode(QString::fromUtf8(kSecureCode), *cookie, QString(), deviceId(), QStringLiteral("{}"), ok, fail);
    });
    ASSERT_TRUE(right.value) << right.error->describe().toStdString();
    EXPECT_TRUE(right.value->authCompleted);
    // The trust request below takes no token argument, so the token of the completed sign-in has
    // to be in the store first.
    tokens->saveNewToken(right.value->token);

    auto trusted = run<bool>([&](auto ok, auto fail) { api->addTwoFactorTrustedDevice(deviceId(), QStringLiteral("{}"), ok, fail); });
    ASSERT_TRUE(trusted.value) << trusted.error->describe().toStdString();
    EXPECT_TRUE(*trusted.value);

    // deviceId() is fixed for the length of a test, so this is the device just trusted.
    // twoFaEnabled stays true; only authCompleted differs from the first sign-in.
    const LoginModel again = signIn(QString::fromUtf8(kSecureEmail), QString::fromUtf8(kSecurePassword));
    EXPECT_TRUE(again.twoFaEnabled);
    EXPECT_TRUE(again.authCompleted);
}

TEST_F(UserApiTest, WrongPasswordIsTheLocalizedValidationText)
{
    // Calls the API directly, because the signIn helper would mark the test as failed when the
    // password is refused.
    auto out = run<LoginModel>([&](auto ok, auto fail) {
        api->authentication(QString::fromUtf8(kDemoEmail), QStringLiteral("nope"), deviceId(), QStringLiteral("{}"), ok, fail);
    });
    ASSERT_TRUE(out.error);
    const auto* e = out.error->as<ServerException>();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code(), 401);
    EXPECT_EQ(e->message(), S().notValidCredentials());
}

// The caller sees a single successful answer, although the first attempt is refused and a refresh
// comes in between.
TEST_F(UserApiTest, ExpiredTokenIsRefreshedOnceAndTheRequestRepeated)
{
    const LoginModel login = signIn(QString::fromUtf8(kDemoEmail), QString::fromUtf8(kDemoPassword));
    // Only the service's view changes. The store still holds the old token, so the next request
    // goes out with it and is rejected.
    controlCall("POST", ApiRoute("/_test/tokens/expire"), {{QStringLiteral("token"), login.token.token}});

    auto me = run<User>([&](auto ok, auto fail) { api->getUser(ok, fail); });
    ASSERT_TRUE(me.value) << me.error->describe().toStdString();
    EXPECT_EQ(me.value->id, QStringLiteral("101"));
    // The session is looked up by the token it started with, although that token has been replaced
    // by now.
    EXPECT_EQ(refreshCount(login.token.token), 1);
    ASSERT_TRUE(tokens->token);
    // Both tokens must differ from the sign-in's, so the refresh has to store the new pair, not
    // just the access token.
    EXPECT_NE(tokens->token->token, login.token.token);
    EXPECT_NE(tokens->token->refreshToken, login.token.refreshToken);
    // The sign-in had set 480 for this account, so 320 shows that the refresh rewrote the length
    // as well.
    EXPECT_EQ(tokens->msgLength, 320);  // the refresh answer names no length
}

TEST_F(UserApiTest, FiveRequestsRejectedTogetherShareOneRefresh)
{
    const LoginModel login = signIn(QString::fromUtf8(kDemoEmail), QString::fromUtf8(kDemoPassword));
    controlCall("POST", ApiRoute("/_test/tokens/expire"), {{QStringLiteral("token"), login.token.token}});

    // Sized up front, because the callbacks keep references to the elements and growing the vector
    // would invalidate them.
    std::vector<Outcome<User>> outs(5);
    for (auto& out : outs) {
        // run is not used here, since it would wait for each answer in turn. The five requests
        // have to be under way together to compete for the refresh.
        api->getUser([&out](User u) { out.value = std::move(u); }, [&out](const AppError& e) { out.error = e; });
    }
    ASSERT_TRUE(waitUntil([&] { return std::all_of(outs.begin(), outs.end(), [](const auto& o) { return o.done(); }); }));
    for (const auto& out : outs) {
        EXPECT_TRUE(out.value) << (out.error ? out.error->describe().toStdString() : "");
    }
    // Five rejections lead to one refresh: the other requests wait for its result and are then
    // repeated with the new token.
    EXPECT_EQ(refreshCount(login.token.token), 1);
    EXPECT_EQ(tokens->saves, 2);  // the sign-in and the one refresh
}

TEST_F(UserApiTest, RefreshRefusedEndsSilentlyWithCode1000)
{
    const LoginModel login = signIn(QString::fromUtf8(kDemoEmail), QString::fromUtf8(kDemoPassword));
    controlCall("POST", ApiRoute("/_test/tokens/expire"), {{QStringLiteral("token"), login.token.token}});
    // Changes the client's copy only, so the request is rejected for its expired token and the
    // renewal is then refused as well.
    tokens->token->refreshToken = QStringLiteral("not-a-refresh-token");

    auto me = run<User>([&](auto ok, auto fail) { api->getUser(ok, fail); });
    ASSERT_TRUE(me.error);
    const auto* e = me.error->as<ServerException>();
    ASSERT_TRUE(e) << me.error->describe().toStdString();
    // Code 1000 comes with an empty text, so a caller that displays the error shows nothing.
    EXPECT_EQ(e->code(), 1000);
    EXPECT_EQ(e->toString(), QString());
    EXPECT_EQ(tokens->token->token, login.token.token);  // left as it was
}

// An access token the service no longer knows is renewed first, like an
// expired one; only a session that cannot be renewed either ends.
TEST_F(UserApiTest, InvalidJwtTokenIsRenewedFirst)
{
    const LoginModel login = signIn(QString::fromUtf8(kDemoEmail), QString::fromUtf8(kDemoPassword));
    int logouts = 0;
    // Listening starts before the request that might raise a logout, and sub is held to the end of
    // the test so that a late one would be counted too.
    Subscription sub = status->requestLogoutRequestStream().listen([&](const bool&) { ++logouts; });
    // The service drops the access token but still accepts the session's refresh token, so renewal
    // can succeed.
    controlCall("POST", ApiRoute("/_test/tokens/forget"), {{QStringLiteral("token"), login.token.token}});

    auto me = run<User>([&](auto ok, auto fail) { api->getUser(ok, fail); });
    ASSERT_TRUE(me.value) << me.error->describe().toStdString();
    EXPECT_EQ(refreshCount(login.token.token), 1);
    EXPECT_NE(tokens->token->token, login.token.token);
    // A renewal that works must not ask the user to sign in again.
    EXPECT_EQ(logouts, 0);
}

TEST_F(UserApiTest, InvalidJwtTokenOfAnEndedSessionRaisesOneLogoutRequest)
{
    const LoginModel login = signIn(QString::fromUtf8(kDemoEmail), QString::fromUtf8(kDemoPassword));
    int logouts = 0;
    Subscription sub = status->requestLogoutRequestStream().listen([&](const bool&) { ++logouts; });
    // Unlike forget, this ends the session itself, so the refresh is refused too.
    controlCall("POST", ApiRoute("/_test/tokens/revoke"), {{QStringLiteral("token"), login.token.token}});

    auto me = run<User>([&](auto ok, auto fail) { api->getUser(ok, fail); });
    ASSERT_TRUE(me.error);
    const auto* e = me.error->as<ServerException>();
    ASSERT_TRUE(e) << me.error->describe().toStdString();
    // The caller gets the silent code 1000, while the logout request travels separately through
    // the status stream.
    EXPECT_EQ(e->code(), 1000);
    EXPECT_EQ(logouts, 1);
    // The renewal was asked for, and refused.
    int renewals = 0;
    // The search text matches refresh requests of other tests as well. The Device-Id header
    // singles out this test's own, since the fixture makes a new device each time.
    for (const QJsonValue& r : requestsWith(QStringLiteral("token/refresh")))
        if (r[QStringLiteral("headers")][QStringLiteral("Device-Id")].toString() == deviceId()) ++renewals;
    EXPECT_EQ(renewals, 1);
    // This count covers refreshes that succeeded, so it stays 0 although one was asked for.
    EXPECT_EQ(refreshCount(login.token.token), 0);

    // More requests rejected for the same token do not ask again.
    std::vector<Outcome<User>> outs(3);
    // The ended session's token is still in the store, so these requests are sent with it as well.
    for (auto& out : outs) api->getUser([&out](User u) { out.value = u; }, [&out](const AppError& err) { out.error = err; });
    ASSERT_TRUE(waitUntil([&] { return std::all_of(outs.begin(), outs.end(), [](const auto& o) { return o.done(); }); }));
    // Still 1 after four failed requests: the logout is raised once for the ended token, not once
    // per failure.
    EXPECT_EQ(logouts, 1);
}

TEST_F(UserApiTest, NoBearerHeaderWithoutAStoredToken)
{
    // The marker travels in the path, which is enough for requestsWith to find the request.
    const QString m = marker();
    auto out = run<HttpResponse>([&](auto ok, auto fail) {
        // The first field of RequestOptions replaces the handler's base URL for this call, because
        // the echo route sits under the service's root.
        network->get(ApiRoute(QStringLiteral("/_test/echo/{m}"), {m}), ok, fail, RequestOptions{serviceUrl});
    });
    ASSERT_TRUE(out.value);
    // The response also names the token it was sent with, so the client's side and the service's
    // record below are both checked.
    EXPECT_TRUE(out.value->sentAccessToken.isEmpty());
    const QJsonArray seen = requestsWith(m);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_FALSE(seen[0].toObject()[QStringLiteral("headers")].toObject().contains(QStringLiteral("Authorization")));

    // A stored token with an empty access token sends none either.
    tokens->token = Token{QString(), QStringLiteral("r")};
    // An empty access token is treated like a missing one: no header with a bare "bearer" goes
    // out, and the call ends with the same code 1000 as a refused renewal.
    auto me = run<User>([&](auto ok, auto fail) { api->getUser(ok, fail); });
    ASSERT_TRUE(me.error);
    EXPECT_EQ(me.error->as<ServerException>()->code(), 1000);

    // With a token, the bearer header carries it; the password-reset request never does.
    tokens->token = Token{QStringLiteral("abc"), QStringLiteral("r")};
    // A new marker keeps the first request of this test out of the search, so index 0 is the one
    // sent with the token.
    const QString m2 = marker();
    run<HttpResponse>([&](auto ok, auto fail) {
        network->get(ApiRoute(QStringLiteral("/_test/echo/{m}"), {m2}), ok, fail, RequestOptions{serviceUrl});
    });
    // The comparison is exact, down to the lower-case scheme name.
    EXPECT_EQ(requestsWith(m2)[0].toObject()[QStringLiteral("headers")].toObject()[QStringLiteral("Authorization")].toString(),
              QStringLiteral("bearer abc"));
    // The reset call has no place for a marker, so a unique address does that job.
    const QString email = marker() + QStringLiteral("@mail.test");
    auto reset = run<bool>([&](auto ok, auto fail) { api->resetPasswordRequest(email, ok, fail); });
    ASSERT_TRUE(reset.value) << reset.error->describe().toStdString();
    // The stored token "abc" is still in place here, so the missing header is the doing of this
    // call and not of an empty store.
    const QJsonArray resets = requestsWith(email);
    ASSERT_EQ(resets.size(), 1);
    EXPECT_FALSE(resets[0].toObject()[QStringLiteral("headers")].toObject().contains(QStringLiteral("Authorization")));
}

TEST_F(UserApiTest, TypedTextReachesTheServiceAsOneValue)
{
    // Each of these characters would split a URL if it went out unescaped. "terms=a&b=c/d#e" would
    // be read as terms "a" and b "c/d", with "e" cut off as a fragment along with the marker after
    // it.
    const QString text = QStringLiteral("a&b=c/d#e");
    const QString m = marker();
    // The same text is used as path segment and as query value, since the two are escaped in
    // different places of the URL.
    ApiRoute route(QStringLiteral("/_test/echo/{text}"), {text});
    route.query(QStringLiteral("terms"), text).query(QStringLiteral("marker"), m);
    auto out = run<HttpResponse>([&](auto ok, auto fail) { network->get(route, ok, fail, RequestOptions{serviceUrl}); });
    ASSERT_TRUE(out.value) << out.error->describe().toStdString();
    ASSERT_EQ(out.value->statusCode, 200) << out.value->body.toStdString();
    const QJsonObject echo = QJsonDocument::fromJson(out.value->body.toUtf8()).object();
    // An unescaped slash would end the segment early, and the last one would be "d" instead of the
    // whole text.
    EXPECT_EQ(echo[QStringLiteral("segments")].toArray().last().toString(), text);
    const QJsonObject query = echo[QStringLiteral("query")].toObject();
    // QJsonObject returns its keys sorted, so marker comes first although it was added second. A
    // stray "b" here would mean the text had been split.
    EXPECT_EQ(query.keys(), (QStringList{QStringLiteral("marker"), QStringLiteral("terms")}));
    // The service lists the values of a key as an array, so one element also proves that the value
    // was not sent twice.
    EXPECT_EQ(query[QStringLiteral("terms")].toArray(), QJsonArray{text});

    // A path parameter of the user API likewise stays one segment.
    const QString email = marker() + QStringLiteral("+a&b=c/d#e@mail.test");
    auto reset = run<bool>([&](auto ok, auto fail) { api->resetPasswordRequest(email, ok, fail); });
    ASSERT_TRUE(reset.value) << reset.error->describe().toStdString();
    const QJsonArray seen = requestsWith(email);
    // Searching by the full address works only if it arrived in one piece, so this already covers
    // part of the check below.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].toObject()[QStringLiteral("segments")].toArray().last().toString(), email);
}

// Walks through the calls that handle secrets, password, cookie, code, refresh and push token, and
// then searches the log for each value.
TEST_F(UserApiTest, LogLinesCarryNoTokenPasswordOrCookie)
{
    const LoginModel first = signIn(QString::fromUtf8(kSecureEmail), QString::fromUtf8(kSecurePassword));
    const QString cookie = first.getExtraInfoForTwoFactor().value_or(QString());
    // An empty string is contained in every line, so an empty cookie would make the search below
    // fail for the wrong reason.
    ASSERT_FALSE(cookie.isEmpty());
    auto checked = run<LoginModel>([&](auto ok, auto fail) {
        api->twoFactorCheckCode(QString::fromUtf8(kSecureCode), cookie, QString(), deviceId(), QStringLiteral("{}"), ok, fail);
    });
    ASSERT_TRUE(checked.value);
    tokens->saveNewToken(checked.value->token);
    // Forces a refresh during getUser, so the renewed tokens pass through the logged traffic too.
    controlCall("POST", ApiRoute("/_test/tokens/expire"), {{QStringLiteral("token"), checked.value->token.token}});
    auto me = run<User>([&](auto ok, auto fail) { api->getUser(ok, fail); });
    ASSERT_TRUE(me.value);
    auto push = run<bool>([&](auto ok, auto fail) { api->unRegisterFCMToken(QStringLiteral("push-token-SECRET"), ok, fail); });
    ASSERT_TRUE(push.value) << push.error->describe().toStdString();

    // Three generations of tokens are listed: from the password, from the code and from the
    // refresh. section drops the cookie's name and keeps what follows the first "=", so
    // "PHPSESSID=abc" gives "abc".
    const QStringList secrets = {QString::fromUtf8(kSecurePassword), QString::fromUtf8(kSecureCode),
                                 cookie.section(QLatin1Char('='), 1), first.token.token, *first.token.refreshToken,
                                 checked.value->token.token, *checked.value->token.refreshToken,
                                 tokens->token->token, *tokens->token->refreshToken,
                                 QStringLiteral("push-token-SECRET")};
    // Guards the loop below, which would pass without checking anything if the log were empty.
    ASSERT_GT(logger->lines.size(), 10);
    for (const QString& line : logger->lines + logger->reports) {
        for (const QString& secret : secrets) {
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
        }
    }
    // The two filters narrow the same list, so one line has to hold both texts. This shows that
    // headers are logged with their value masked, not left out.
    EXPECT_TRUE(logger->lines.filter(QStringLiteral("-> HEADERS: ")).filter(QStringLiteral("Authorization: <masked>")).size() > 0);
    // The code check is the one call here that sends the cookie, hence exactly one line.
    EXPECT_TRUE(logger->lines.filter(QStringLiteral("Cookie: <masked>")).size() == 1);
    // The log shows the route with its {token} placeholder, so the push token stays out of the
    // line although it is part of the path.
    EXPECT_TRUE(logger->lines.contains(QStringLiteral("-> DELETE: %1/api/devtoken/{token}").arg(settings.apiBaseUrl)));
}

TEST_F(UserApiTest, ErrorsNameTheRouteNotTheValues)
{
    signIn(QString::fromUtf8(kDemoEmail), QString::fromUtf8(kDemoPassword));
    // This domain is not open to the demo user, so the change is refused with 403 although the
    // session is valid.
    const QString foreign = QStringLiteral("c9e8d7f6-1a2b-4c3d-9e8f-7a6b5c4d3e03");
    auto change = run<LoginModel>([&](auto ok, auto fail) { api->changeDomain(foreign, ok, fail); });
    ASSERT_TRUE(change.error);
    const auto* e = change.error->as<ServerException>();
    ASSERT_TRUE(e) << change.error->describe().toStdString();
    EXPECT_EQ(e->code(), 403);
    EXPECT_EQ(e->message(), S().forbidden());
    // The error keeps the route's template instead of the filled-in path, so an error can be
    // logged without the ID that was sent.
    EXPECT_EQ(e->path(), QStringLiteral("/api/domains/change/{domainUuid}"));
    EXPECT_FALSE(e->toLogInfo().contains(foreign));
}

// Covers calls whose success is not a plain 200 and checks that a wrong password arrives as an
// error, not as the value false.
TEST_F(UserApiTest, DomainChangeBiometricsAndPasswordCheck)
{
    signIn(QString::fromUtf8(kDemoEmail), QString::fromUtf8(kDemoPassword));
    const QString west = QStringLiteral("a3c2e0d4-4b9a-4f5e-8f1d-6c3b2a1e0f02");
    auto change = run<LoginModel>([&](auto ok, auto fail) { api->changeDomain(west, ok, fail); });
    ASSERT_TRUE(change.value) << change.error->describe().toStdString();
    ASSERT_TRUE(change.value->user);
    EXPECT_EQ(change.value->user->domain, west);
    // The SIP settings change with the domain: the same account has extension 1001 after signing
    // in and 2001 here.
    EXPECT_EQ(change.value->user->sipConfig->extension, QStringLiteral("2001"));

    // An answer of 201 counts as success and becomes a bool, as does the empty 204 of the password
    // check below.
    auto bio = run<bool>([&](auto ok, auto fail) { api->biometricRegister(QStringLiteral("bio-1"), ok, fail); });
    ASSERT_TRUE(bio.value) << bio.error->describe().toStdString();  // 201

    auto good = run<bool>([&](auto ok, auto fail) { api->passwordCheck(QString::fromUtf8(kDemoPassword), ok, fail); });
    ASSERT_TRUE(good.value) << good.error->describe().toStdString();  // 204
    auto bad = run<bool>([&](auto ok, auto fail) { api->passwordCheck(QStringLiteral("wrong"), ok, fail); });
    ASSERT_TRUE(bad.error);
    ASSERT_TRUE(bad.error->as<ServerException>());
    // A wrong password gives 400 here, not the 401 of a failed sign-in, and the text is the
    // general one for a bad request.
    EXPECT_EQ(bad.error->as<ServerException>()->code(), 400);
    EXPECT_EQ(bad.error->as<ServerException>()->message(), S().badRequest());
}

TEST_F(UserApiTest, UntrustedServiceFailsClearlyAndReceivesNothing)
{
    // A client that trusts only the system's authorities.
    auto untrusting = std::make_shared<NetworkHandler>(tokens, logger, settings.apiBaseUrl,
                                                       ServiceSettings::fromBuild().sslConfiguration());
    // Puts something worth protecting in the store: if the handshake were let through, the request
    // would carry this token.
    tokens->token = Token{QStringLiteral("secret-access"), QStringLiteral("r")};
    const QString m = marker();
    auto out = run<HttpResponse>([&](auto ok, auto fail) {
        untrusting->postWithEncode(ApiRoute(QStringLiteral("/_test/echo/{m}"), {m}), QStringLiteral("{}"), ok, fail,
                                   RequestOptions{serviceUrl});
    });
    ASSERT_TRUE(out.error);
    // A failure before any HTTP answer is a SocketException, while ServerException stands for a
    // status the service returned.
    const auto* e = out.error->as<SocketException>();
    ASSERT_TRUE(e) << out.error->describe().toStdString();
    EXPECT_TRUE(e->message().startsWith(QLatin1String("TLS handshake failed"))) << e->message().toStdString();
    // Asked through the control handler, which accepts the test authority and can therefore still
    // reach the service.
    EXPECT_EQ(requestsWith(m).size(), 0);
    // Exactly one report, since the control handler has no logger. Checking the size first also
    // makes index 0 valid below.
    ASSERT_EQ(logger->reports.size(), 1);
    EXPECT_TRUE(logger->reports[0].startsWith(QLatin1String("<- EXCEPTION: TLS handshake failed")));
    EXPECT_TRUE(logger->reports[0].contains(QLatin1String("/_test/echo/{m}")));
    // The report names the route's placeholder, not the marker that filled it.
    EXPECT_FALSE(logger->reports[0].contains(m));
}

TEST_F(UserApiTest, UnreachableServiceIsASocketError)
{
    // A port that was free a moment ago.
    auto closed = std::make_shared<NetworkHandler>(tokens, logger, QStringLiteral("https://127.0.0.1:9"), tls);
    // Nothing answers at this address, so the request fails at the connection, before TLS or HTTP
    // come into play.
    auto out = run<HttpResponse>([&](auto ok, auto fail) { closed->get(ApiRoute("/api/users/me"), ok, fail); });
    ASSERT_TRUE(out.error);
    const auto* e = out.error->as<SocketException>();
    ASSERT_TRUE(e) << out.error->describe().toStdString();
    EXPECT_EQ(e->message(), QStringLiteral("Connection refused"));
    EXPECT_EQ(logger->reports.size(), 1);

    // A request that carries payment data leaves no line and no report, even when it fails.
    logger->lines.clear();
    logger->reports.clear();
    RequestOptions payment;
    // Turns off lines and reports for this one request. It goes to the same closed port, because
    // the failure path is what wrote a report a moment ago.
    payment.logged = false;
    auto paid = run<HttpResponse>([&](auto ok, auto fail) {
        closed->postWithEncode(ApiRoute("/api/payments"), QStringLiteral("{\"card\":\"4111111111111111\"}"), ok, fail, payment);
    });
    ASSERT_TRUE(paid.error);
    EXPECT_TRUE(logger->lines.isEmpty());
    EXPECT_TRUE(logger->reports.isEmpty());
}

TEST_F(UserApiTest, BodiesGoOutAsUtf8WithTheCharsetRules)
{
    // Pairs the headers a caller sets with the content type the service should see.
    struct Case {
        QMap<QString, QString> headers;
        QString expectedType;
    };
    // Three rules: with no type given the body is sent as UTF-8 plain text, JSON stays without a
    // charset, and another text type such as text/csv gets the charset added.
    const QList<Case> cases = {
        {{}, QStringLiteral("text/plain; charset=utf-8")},
        {{{QStringLiteral("Content-Type"), QStringLiteral("application/json")}}, QStringLiteral("application/json")},
        {{{QStringLiteral("Content-Type"), QStringLiteral("text/csv")}}, QStringLiteral("text/csv; charset=utf-8")},
    };
    for (const Case& c : cases) {
        RequestOptions options{serviceUrl, c.headers};
        auto out = run<HttpResponse>([&](auto ok, auto fail) {
            network->postWithEncode(ApiRoute("/_test/echo/x"), QStringLiteral("Núñez ✓"), ok, fail, options);
        });
        ASSERT_TRUE(out.value);
        const QJsonObject echo = QJsonDocument::fromJson(out.value->body.toUtf8()).object();
        EXPECT_EQ(echo[QStringLiteral("content_type")].toString(), c.expectedType);
        // The check mark has no place in Latin-1, so the text survives the round trip only if it
        // went out in a Unicode encoding.
        EXPECT_EQ(echo[QStringLiteral("body")].toString(), QStringLiteral("Núñez ✓"));
    }
}

TEST_F(UserApiTest, EveryMethodReachesTheServiceWithItsBody)
{
    // Planted without signing in: the echo route answers whatever token it is sent.
    tokens->token = Token{QStringLiteral("abc"), QStringLiteral("r")};
    const RequestOptions options{serviceUrl};
    using Send = std::function<void(NetworkHandler::OnResponse, NetworkHandler::OnFailure)>;
    const ApiRoute route("/_test/echo/m");
    // Each row holds the method name, the body the service should see and the call that sends it.
    // The lambdas refer to route and options, which live until the test ends.
    const QList<std::tuple<QString, QString, Send>> cases = {
        {QStringLiteral("GET"), QString(), [&](auto ok, auto fail) { network->get(route, ok, fail, options); }},
        {QStringLiteral("POST"), QStringLiteral("{\"a\":1}"),
         [&](auto ok, auto fail) { network->postWithEncode(route, QStringLiteral("{\"a\":1}"), ok, fail, options); }},
        {QStringLiteral("PUT"), QStringLiteral("{\"b\":2}"),
         [&](auto ok, auto fail) { network->putWithEncode(route, QStringLiteral("{\"b\":2}"), ok, fail, options); }},
        {QStringLiteral("PATCH"), QString(), [&](auto ok, auto fail) { network->patch(route, ok, fail, options); }},
        {QStringLiteral("DELETE"), QString(), [&](auto ok, auto fail) { network->httpDelete(route, ok, fail, options); }},
    };
    // The same checks run for the five methods, so a new one needs just another row.
    for (const auto& [method, body, send] : cases) {
        auto out = run<HttpResponse>([&](auto ok, auto fail) { send(ok, fail); });
        ASSERT_TRUE(out.value) << method.toStdString();
        const QJsonObject echo = QJsonDocument::fromJson(out.value->body.toUtf8()).object();
        EXPECT_EQ(echo[QStringLiteral("method")].toString(), method);
        EXPECT_EQ(echo[QStringLiteral("body")].toString(), body) << method.toStdString();
        EXPECT_EQ(echo[QStringLiteral("authorization")].toString(), QStringLiteral("bearer abc"));
        // The method and address are logged for each request, here with the service's root because
        // options replaces the base.
        EXPECT_TRUE(logger->lines.contains(QStringLiteral("-> %1: %2/_test/echo/m").arg(method, serviceUrl)));
    }
    // PATCH logs "{}" as its body although the service received an empty one. The bodies of POST
    // and PUT have content between the braces, so the filter does not match them.
    EXPECT_EQ(logger->lines.filter(QStringLiteral("-> BODY: {}")).size(), 1);  // PATCH
}

TEST_F(UserApiTest, AnswersAreDecodedByTheirCharset)
{
    const QString utf8 = QStringLiteral("Núñez");
    // What the UTF-8 bytes look like when read as Latin-1. The two accented letters take two bytes
    // each, so five characters become seven.
    const QString latin1 = QString::fromLatin1(utf8.toUtf8());
    // JSON is read as UTF-8 even with no charset named. Other types follow their charset, quoted
    // or in capitals, and fall back to Latin-1 without one, as does an answer with no type.
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("application/json"), utf8},
        {QStringLiteral("application/json; charset=utf-8"), utf8},
        {QStringLiteral("text/plain; charset=\"UTF-8\""), utf8},
        {QStringLiteral("text/plain"), latin1},
        {QStringLiteral("text/html; charset=iso-8859-1"), latin1},
        {QString(), latin1},
    };
    for (const auto& [type, expected] : cases) {
        ApiRoute route("/_test/text");
        // The empty case leaves the parameter out altogether instead of asking for an empty type.
        if (!type.isEmpty()) route.query(QStringLiteral("type"), type);
        auto out = run<HttpResponse>([&](auto ok, auto fail) { network->get(route, ok, fail, RequestOptions{serviceUrl}); });
        ASSERT_TRUE(out.value);
        EXPECT_EQ(out.value->body, expected) << type.toStdString();
    }
}

TEST_F(UserApiTest, FaxUploadSendsFieldsThenOnePartPerFile)
{
    QTemporaryDir dir;
    QStringList files;
    for (const char* name : {"a.pdf", "b.txt"}) {
        // The file is closed when f goes out of scope at the end of each round, so its data is on
        // disk before the upload reads it.
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("data");
        files << f.fileName();
    }
    // The upload goes to the main base; here the main base is the service's form reader.
    NetworkHandler uploader(tokens, logger, serviceUrl + QStringLiteral("/_test/upload"), tls);
    // A list of pairs keeps the order given. A sorted map would put subject before to and break
    // the checks by position below.
    const QList<QPair<QString, QString>> fields = {{QStringLiteral("to"), QStringLiteral("+13055550101")},
                                                   {QStringLiteral("subject"), QStringLiteral("Q3")}};
    // Runs once without attachments and once with two files, which gives 2 and then 4 parts.
    for (const QStringList& attached : {QStringList(), files}) {
        std::optional<QJsonValue> body;
        std::optional<AppError> error;
        // The success callback takes a status and a body, so run, whose callback takes one value,
        // does not fit here.
        uploader.postFile(fields, attached, [&](int, const QJsonValue& b) { body = b; }, [&](const AppError& e) { error = e; });
        ASSERT_TRUE(waitUntil([&] { return body || error; }));
        ASSERT_TRUE(body) << error->describe().toStdString();
        const QJsonArray parts = body->toObject()[QStringLiteral("parts")].toArray();
        ASSERT_EQ(parts.size(), 2 + attached.size());
        EXPECT_EQ(parts[0].toObject()[QStringLiteral("name")].toString(), QStringLiteral("to"));
        EXPECT_EQ(parts[1].toObject()[QStringLiteral("value")].toString(), QStringLiteral("Q3"));
        for (qsizetype i = 0; i < attached.size(); ++i) {
            // Files follow the two fields, so file i is part 2 + i. They share the name "files[]"
            // and differ by filename.
            EXPECT_EQ(parts[2 + i].toObject()[QStringLiteral("name")].toString(), QStringLiteral("files[]"));
            EXPECT_EQ(parts[2 + i].toObject()[QStringLiteral("filename")].toString(), QFileInfo(attached[i]).fileName());
        }
    }
    // The number is searched without its plus sign, so it would also be found if the plus had been
    // escaped.
    for (const QString& line : logger->lines) EXPECT_FALSE(line.contains(QStringLiteral("3055550101"))) << line.toStdString();
}

TEST_F(UserApiTest, UploadSendsTheBaseNameOnly)
{
    QTemporaryDir dir;
    // The folder and the file name both contain a space, so the check covers the removal of the
    // path and the spelling of the name.
    const QString path = dir.filePath(QStringLiteral("private folder/invoice 7.pdf"));
    // The temporary directory starts empty, so the subfolder has to exist before the file can be
    // opened for writing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4 test");
    // Closed before the upload, because buffered data would otherwise be missing from the file
    // that is read.
    f.close();

    std::optional<QJsonValue> body;
    std::optional<AppError> error;
    network->postMessageFile(serviceUrl, path, ApiRoute("/_test/upload"),
                             [&](int, const QJsonValue& b) { body = b; }, [&](const AppError& e) { error = e; });
    ASSERT_TRUE(waitUntil([&] { return body || error; }));
    ASSERT_TRUE(body) << error->describe().toStdString();
    const QJsonArray parts = body->toObject()[QStringLiteral("parts")].toArray();
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts[0].toObject()[QStringLiteral("name")].toString(), QStringLiteral("file"));
    EXPECT_EQ(parts[0].toObject()[QStringLiteral("filename")].toString(), QStringLiteral("invoice 7.pdf"));
    // "%PDF-1.4 test" is 13 bytes: eight for the marker, one for the space and four for the word.
    EXPECT_EQ(parts[0].toObject()[QStringLiteral("size")].toInt(), 13);

    // A status outside 200-299 arrives as an upload error with the decoded body.
    std::optional<AppError> refused;
    // The success callback does nothing, so an upload accepted by mistake would leave refused
    // empty and fail the wait.
    network->postMessageFile(serviceUrl, path, ApiRoute("/_test/nowhere"), [](int, const QJsonValue&) {},
                             [&](const AppError& e) { refused = e; });
    ASSERT_TRUE(waitUntil([&] { return refused.has_value(); }));
    // Uploads report a bad status with their own exception type, which keeps the service's JSON
    // body for the caller to read.
    const auto* upload = refused->as<UploadStatusException>();
    ASSERT_TRUE(upload) << refused->describe().toStdString();
    EXPECT_EQ(upload->status(), 404);
    EXPECT_EQ(upload->body().toObject()[QStringLiteral("message")].toString(), QStringLiteral("Not Found"));
}

} // namespace
