// The GET every REST client sends through ApiReply::getWithRecovery: an
// expired token is refreshed and the same request repeated once, with the
// request's own options; whatever the repeat answers is the outcome.

#include "data/api/api_reply.h"
#include "data/api/base_api.h"
#include "data/global_status/global_status.h"
#include "domain/exceptions/server_exception.h"
#include "support/fakes/memory_token_dao.h"
#include "unit/realtime/fake_network.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

struct Answer {
    int status;
    const char* body;
};

struct RecoveryCase {
    const char* name;
    // What the service answers, request after request.
    std::vector<Answer> answers;
    // "value N" for an answered request, "code N" for a failure.
    const char* outcome;
    // The access token the last GET carried.
    const char* lastToken;
};

const char* const kExpired = R"({"code": 401, "cause": "1001"})";
const char* const kRefreshed = R"({"token": "new-access", "refresh_token": "new-refresh"})";

class ApiReplyRecoveryTest : public ::testing::TestWithParam<RecoveryCase> {
protected:
    std::shared_ptr<FakeRequests> requests = std::make_shared<FakeRequests>();
    std::shared_ptr<MemoryTokenDao> tokens = [] {
        auto stored = std::make_shared<MemoryTokenDao>();
        stored->token = Token{QStringLiteral("old-access"), QStringLiteral("old-refresh")};
        return stored;
    }();
    std::shared_ptr<NetworkHandler> network = std::make_shared<NetworkHandler>(
        tokens, nullptr, QStringLiteral("https://api.quorvix.test"), QSslConfiguration(),
        [log = requests] { return std::make_unique<FakeNetwork>(log); });
    BaseApi baseApi{tokens, network, std::make_shared<GlobalStatus>(), QStringLiteral("https://auth.quorvix.test"),
                    [] { return std::optional<DeviceIdentity>(DeviceIdentity{QStringLiteral("d"), QStringLiteral("{}")}); }};
};

TEST_P(ApiReplyRecoveryTest, AnExpiredTokenIsRefreshedAndTheSameRequestRepeatedOnce)
{
    const RecoveryCase& c = GetParam();
    ApiRoute route(QStringLiteral("/api/conversation/{domainUuid}"), {QStringLiteral("dom-1")});
    route.query(QStringLiteral("itemsPerPage"), QStringLiteral("30"));
    RequestOptions options;
    options.baseUrl = QStringLiteral("https://conversations.quorvix.test");

    std::optional<QString> outcome;
    ApiReply::getWithRecovery(
        baseApi, network, route,
        ApiReply::expect(200, route.pattern(),
                         [&outcome](const HttpResponse& response) {
                             outcome = QStringLiteral("value %1").arg(
                                 ApiReply::decodeObject(response.body).value(QStringLiteral("v")).toInt());
                         },
                         [&outcome](const AppError& error) {
                             const auto* server = error.as<ServerException>();
                             outcome = server ? QStringLiteral("code %1").arg(server->code()) : error.describe();
                         }),
        [&outcome](const AppError& error) { outcome = error.describe(); }, options);

    for (size_t i = 0; i < c.answers.size(); ++i) {
        ASSERT_EQ(requests->replies.size(), i + 1) << "request " << i << " was not sent";
        FakeReply* reply = requests->last();
        ASSERT_NE(reply, nullptr);
        reply->respond(c.answers[i].status, "application/json");
        reply->push(c.answers[i].body);
        reply->end();
    }
    QCoreApplication::processEvents();

    // Nothing is sent after the last scripted answer: no further repeat.
    EXPECT_EQ(requests->replies.size(), c.answers.size());
    EXPECT_EQ(outcome.value_or(QStringLiteral("no outcome")).toStdString(), c.outcome);

    // Every GET went to the request's own base with its query; the refresh
    // went to the sign-in service.
    QByteArray lastCredential;
    for (const QNetworkRequest& request : requests->requests) {
        const QString url = request.url().toString();
        if (url.contains(QLatin1String("/api/token/refresh"))) {
            EXPECT_EQ(url, QStringLiteral("https://auth.quorvix.test/api/token/refresh"));
            continue;
        }
        EXPECT_EQ(url, QStringLiteral("https://conversations.quorvix.test/api/conversation/dom-1?itemsPerPage=30"));
        lastCredential = request.rawHeader("Authorization");
    }
    EXPECT_EQ(lastCredential, QByteArray("bearer ") + c.lastToken);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ApiReplyRecoveryTest,
    ::testing::Values(
        RecoveryCase{"answeredAtOnce", {{200, R"({"v": 7})"}}, "value 7", "old-access"},
        RecoveryCase{"repeatedAfterRefresh", {{401, kExpired}, {200, kRefreshed}, {200, R"({"v": 8})"}}, "value 8",
                     "new-access"},
        // The repeat is rejected too: reported as an unrecovered 401, never
        // refreshed and sent again.
        RecoveryCase{"secondExpiryReported", {{401, kExpired}, {200, kRefreshed}, {401, kExpired}}, "code 1000",
                     "new-access"},
        // The service refuses the refresh: the first answer is the outcome.
        RecoveryCase{"refreshRefused", {{401, kExpired}, {401, R"({"code": 401})"}}, "code 1000", "old-access"},
        // Another error is not a token matter.
        RecoveryCase{"otherErrorNotRepeated", {{404, R"({"message": "not found"})"}}, "code 404", "old-access"}),
    [](const ::testing::TestParamInfo<RecoveryCase>& info) { return info.param.name; });

} // namespace
