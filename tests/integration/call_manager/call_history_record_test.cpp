#include "integration/rest/service_fixture.h"
#include "probe_process.h"

#include <iostream>

// The local Kamailio reports the calls it carries to the local service, which
// adds them to the call history as the hosted PBX does: two extensions of the
// demo account's second domain (sip-probes on the shared Kamailio) call each
// other, once answered and once given up while ringing, and the calls
// endpoint then lists both calls for the caller's and for the callee's
// extension. That domain's history is the one no other test counts.

namespace {

constexpr const char* kDomain = "a3c2e0d4-4b9a-4f5e-8f1d-6c3b2a1e0f02";
// Extensions of that domain's accounts (the demo account's, whose lock this
// program holds, and the multi-domain account's) that no other test registers.
constexpr const char* kCaller = "2001";
constexpr const char* kCallee = "2004";

class KamailioCallHistory : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        for (const char* v : {"QUORVIX_KAMAILIO_WSS_URL", "QUORVIX_SIP_PASSWORD", "QUORVIX_CALL_REPORT_PORT"}) {
            if (qEnvironmentVariableIsEmpty(v))
                GTEST_FAIL() << v << " is not set: run the tests through tests/peers/with-peers (scripts/test)";
        }
    }

    void TearDown() override
    {
        if (HasFailure()) {
            for (ProbeProcess* p : {&caller, &callee}) {
                p->drain();
                std::cerr << "---- sip-probe ----\n" << p->transcript().toStdString() << std::endl;
            }
        }
    }

    void registerProbe(ProbeProcess& probe, const char* user)
    {
        ASSERT_TRUE(probe.start(qEnvironmentVariable("QUORVIX_KAMAILIO_WSS_URL"), QString::fromLatin1(user),
                                qEnvironmentVariable("QUORVIX_SIP_PASSWORD")));
        ASSERT_GE(probe.waitFor({QStringLiteral(" registered code=200")}), 0);
    }

    // The newest entries of the demo domain's call history.
    QJsonArray newestCalls(const QString& token, int count)
    {
        std::optional<HttpResponse> response;
        std::optional<AppError> failure;
        RequestOptions options;
        options.requireAuth = false;
        options.headers = {{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token}};
        control->get(ApiRoute(QStringLiteral("/calls/api/calls/domain/%1").arg(QLatin1String(kDomain)))
                         .query(QStringLiteral("limit"), QString::number(count)),
                     [&](const HttpResponse& r) { response = r; }, [&](const AppError& e) { failure = e; }, options);
        EXPECT_TRUE(waitUntil([&] { return response || failure; }));
        if (!response || response->statusCode != 200) {
            ADD_FAILURE() << "the calls endpoint failed: " << (failure ? failure->describe().toStdString() : "");
            return {};
        }
        return QJsonDocument::fromJson(response->body.toUtf8()).object().value(QStringLiteral("items")).toArray();
    }

    ProbeProcess caller;
    ProbeProcess callee;
};

TEST_F(KamailioCallHistory, AnsweredAndUnansweredCallsEnterTheHistoryOfBothExtensions)
{
    // The tests' service records the calls of the extensions a test names.
    controlCall("POST", ApiRoute("/_test/calls/record"),
                QJsonObject{{QStringLiteral("extensions"),
                             QJsonArray{QLatin1String(kCaller), QLatin1String(kCallee)}}});
    ASSERT_NO_FATAL_FAILURE(registerProbe(callee, kCallee));
    ASSERT_NO_FATAL_FAILURE(registerProbe(caller, kCaller));
    const QString caller1 = QStringLiteral("new direction=incoming user=") + QLatin1String(kCaller);

    // Answered, talked, hung up by the caller.
    caller.send(QStringLiteral("call ") + QLatin1String(kCallee));
    ASSERT_GE(callee.waitFor({QStringLiteral("call #1 "), caller1}), 0);
    callee.send(QStringLiteral("answer"));
    ASSERT_GE(caller.waitFor({QStringLiteral("call #1 confirmed")}), 0);
    ASSERT_GE(callee.waitFor({QStringLiteral("call #1 confirmed")}), 0);
    caller.send(QStringLiteral("hangup"));
    ASSERT_GE(callee.waitFor({QStringLiteral("call #1 ended originator=remote")}), 0);

    // Given up by the caller while it rings.
    const int from = callee.lineCount();
    caller.send(QStringLiteral("call ") + QLatin1String(kCallee));
    ASSERT_GE(callee.waitFor({QStringLiteral(" new direction=incoming"), caller1}, 15000, from), 0);
    caller.send(QStringLiteral("hangup"));
    ASSERT_GE(callee.waitFor({QStringLiteral(" originator=remote")}, 15000, from + 1), 0);

    const QString token = signIn(QString::fromLatin1(kDemoEmail), QString::fromLatin1(kDemoPassword)).token.token;
    ASSERT_FALSE(token.isEmpty());
    // Newest first: the unanswered call's two entries, then the answered one's.
    QJsonArray calls;
    const auto recorded = [&] {
        calls = newestCalls(token, 4);
        int ours = 0;
        for (const QJsonValue& c : calls)
            ours += c[QStringLiteral("callerIdNumber")].toString() == QLatin1String(kCaller) &&
                    c[QStringLiteral("callerDestination")].toString() == QLatin1String(kCallee);
        return ours == 4;
    };
    ASSERT_TRUE(waitUntil(recorded, 15000)) << QJsonDocument(calls).toJson().toStdString();

    struct Expected {
        const char* direction;
        const char* extension;
        bool missed;
        bool talked;
    };
    const Expected expected[] = {
        {"inbound", kCallee, true, false},
        {"outbound", kCaller, false, false},
        {"inbound", kCallee, false, true},
        {"outbound", kCaller, false, true},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject c = calls.at(i).toObject();
        EXPECT_EQ(c[QStringLiteral("direction")].toString(), QLatin1String(expected[i].direction));
        EXPECT_EQ(c[QStringLiteral("extension")][QStringLiteral("extension")].toString(),
                  QLatin1String(expected[i].extension));
        EXPECT_EQ(c[QStringLiteral("missedCall")].toBool(), expected[i].missed);
        bool isNumber = false;
        const int seconds = c[QStringLiteral("duration")].toString().toInt(&isNumber);
        EXPECT_TRUE(isNumber);
        if (!expected[i].talked) {
            EXPECT_EQ(seconds, 0);
        }
        EXPECT_FALSE(c[QStringLiteral("startStamp")].toString().isEmpty());
        EXPECT_FALSE(c[QStringLiteral("endStamp")].toString().isEmpty());
    }
}

} // namespace
