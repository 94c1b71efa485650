// The REST transport outlived by its own requests: the callbacks of a request
// may hold the last reference to the handler (a repository dropped while one
// of its requests was out), and the handler may go while a request is open.

#include "data/network/network_handler.h"
#include "unit/realtime/fake_network.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

namespace {

struct LifetimeCase {
    const char* name;
    bool answered;  // the service answers; otherwise the connection breaks
};

class NetworkHandlerLifetimeTest : public ::testing::TestWithParam<LifetimeCase> {
protected:
    std::shared_ptr<NetworkHandler> makeHandler()
    {
        return std::make_shared<NetworkHandler>(nullptr, nullptr, QStringLiteral("https://api.quorvix.test"),
                                                QSslConfiguration(),
                                                [log = requests] { return std::make_unique<FakeNetwork>(log); });
    }

    static RequestOptions anonymous()
    {
        RequestOptions options;
        options.requireAuth = false;
        options.logged = false;
        return options;
    }

    // Runs the deletions the event loop has pending, and those they post.
    static void flushDeletions()
    {
        for (int round = 0; round < 3; ++round) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::shared_ptr<FakeRequests> requests = std::make_shared<FakeRequests>();
};

// The last reference to the handler lives in the request's own callbacks: it
// is released while the finished reply is destroyed, and nothing is deleted
// twice.
TEST_P(NetworkHandlerLifetimeTest, CallbacksHoldingTheLastReferenceReleaseItWhenTheReplyGoes)
{
    auto handler = makeHandler();
    const std::weak_ptr<NetworkHandler> watch = handler;
    int responses = 0;
    int failures = 0;
    handler->get(
        "/api/profile", [&responses, keep = handler](const HttpResponse&) { ++responses; },
        [&failures, keep = handler](const AppError&) { ++failures; }, anonymous());
    handler.reset();
    ASSERT_FALSE(watch.expired());
    QPointer<FakeReply> reply = requests->last();
    ASSERT_NE(reply, nullptr);

    if (GetParam().answered) {
        reply->respond(200, "application/json");
        reply->push("{}");
        reply->end();
    } else {
        reply->breakOff();
    }
    EXPECT_EQ(responses, GetParam().answered ? 1 : 0);
    EXPECT_EQ(failures, GetParam().answered ? 0 : 1);

    flushDeletions();
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(reply.isNull());
}

// The handler goes while a request is open: an answer arriving afterwards
// reaches no callback, and the open reply goes with the HTTP client.
TEST_P(NetworkHandlerLifetimeTest, AnAnswerAfterTheHandlerWentReachesNoCallback)
{
    auto handler = makeHandler();
    int calls = 0;
    handler->get(
        "/api/profile", [&calls](const HttpResponse&) { ++calls; }, [&calls](const AppError&) { ++calls; },
        anonymous());
    QPointer<FakeReply> reply = requests->last();
    ASSERT_NE(reply, nullptr);
    handler.reset();

    if (reply) {
        if (GetParam().answered) {
            reply->respond(200, "application/json");
            reply->push("{}");
            reply->end();
        } else {
            reply->breakOff();
        }
    }
    flushDeletions();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(reply.isNull());
}

INSTANTIATE_TEST_SUITE_P(Endings, NetworkHandlerLifetimeTest,
                         ::testing::Values(LifetimeCase{"answered", true}, LifetimeCase{"broken", false}),
                         [](const ::testing::TestParamInfo<LifetimeCase>& info) { return info.param.name; });

} // namespace
