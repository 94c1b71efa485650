#include "data/api/base_api.h"
#include "data/global_status/global_status.h"
#include "support/fakes/memory_token_dao.h"

#include <gtest/gtest.h>

namespace {

// A 401 answer whose "cause" or "message" is a number without an exact
// decimal form is neither a refresh cause nor a sign-out: the request simply
// fails as rejected, nothing is thrown from the reply's handler.
TEST(BaseApiInputTest, AHugeNumberInA401AnswerIsNoCauseAndThrowsNothing)
{
    auto tokens = std::make_shared<MemoryTokenDao>();  // no token stored
    auto network = std::make_shared<NetworkHandler>(tokens, nullptr, QStringLiteral("https://api.invalid"),
                                                    QSslConfiguration());
    auto status = std::make_shared<GlobalStatus>();
    BaseApi api(tokens, network, status, QStringLiteral("https://auth.invalid"),
                [] { return std::optional<DeviceIdentity>(DeviceIdentity{QStringLiteral("d"), QStringLiteral("{}")}); });
    for (const char* body : {R"({"cause": 1e300})", R"({"message": -1e300})", R"({"cause": 1e300, "message": 1e19})"}) {
        std::optional<bool> answer;
        std::optional<QString> failure;
        HttpResponse rejected;
        rejected.statusCode = 401;
        rejected.body = QString::fromLatin1(body);
        EXPECT_NO_THROW(api.resolve400CodeError(
            rejected, [&](bool again) { answer = again; }, [&](const AppError& e) { failure = e.describe(); }))
            << body;
        EXPECT_EQ(answer, std::optional<bool>(false)) << body;
        EXPECT_FALSE(failure) << body;
    }
}

}  // namespace
