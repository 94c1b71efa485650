/*
 * Checks how a cellular call request travels from the manager to the call repository and back. The
 * fake repository records the number, gives a preset answer and then serves the stored access
 * number, all synchronously, so the fixture's `outcome` is filled by the time call() returns.
 */
#include "call_views_fakes.h"

#include "ui/call/disa_call/disa_call_manager_impl.h"

#include <gtest/gtest.h>

namespace {

// The cellular-call side of the call repository, answering as told.
class CellularCallRepository : public FakeCallRepository {
public:
    QStringList requested;
    // Accepts requests unless a test puts an error here before calling.
    Result<bool> disaAnswer = Result<bool>::success(true);
    int accessNumberReads = 0;
    std::optional<QString> accessNumber;

    void disaCall(const QString& number, Answer<bool> answer) override
    {
        requested << number;
        answer(disaAnswer);
    }
    void getQuorvixCallerNumber(Answer<std::optional<QString>> answer, bool fromCache) override
    {
        ++accessNumberReads;
        // The access number has to be asked for from the cache; a read with fromCache false fails
        // the running test.
        EXPECT_TRUE(fromCache);
        answer(Result<std::optional<QString>>::success(accessNumber));
    }
};

class DisaCallManagerTest : public ::testing::Test {
protected:
    std::shared_ptr<CellularCallRepository> calls = std::make_shared<CellularCallRepository>();
    DisaCallManagerImpl manager{calls};
    // Three layers: the outer optional is empty until the callback has run, the Result tells
    // success from error, and the inner optional is empty when the request was accepted but no
    // access number is stored.
    std::optional<Result<std::optional<bool>>> outcome;

    void call(const QString& number)
    {
        manager.makePhoneCall(number, [this](Result<std::optional<bool>> r) { outcome = std::move(r); });
    }
};

TEST_F(DisaCallManagerTest, WithoutAVerifiedMobileNumberTheRepositorysErrorReachesTheCaller)
{
    calls->disaAnswer = Result<bool>::error(AppError("no_data"));
    call(QStringLiteral("3055550142"));
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(outcome->isError());
    EXPECT_EQ(outcome->getError().text(), QStringLiteral("no_data"));
    // A refused request ends there: the access number is not read after an error.
    EXPECT_EQ(calls->accessNumberReads, 0);
}

TEST_F(DisaCallManagerTest, AnAcceptedRequestWithAStoredAccessNumberIsTrue)
{
    calls->accessNumber = QStringLiteral("+13055550100");
    call(QStringLiteral("3055550142"));
    ASSERT_TRUE(outcome && outcome->isSuccess());
    EXPECT_EQ(outcome->value(), std::optional<bool>(true));
}

TEST_F(DisaCallManagerTest, AnAcceptedRequestWithoutAnAccessNumberHasNoValue)
{
    call(QStringLiteral("3055550142"));
    ASSERT_TRUE(outcome && outcome->isSuccess());
    EXPECT_EQ(outcome->value(), std::nullopt);
    // The missing value comes from a real read that found nothing, not from a skipped one.
    EXPECT_EQ(calls->accessNumberReads, 1);
}

TEST_F(DisaCallManagerTest, TheNumberIsSentCleaned)
{
    call(QStringLiteral("+1 (305) 555-0142"));
    // The plus, blanks, brackets and hyphen go, while the leading 1 stays: 11 digits remain.
    EXPECT_EQ(calls->requested, QStringList({"13055550142"}));
}

} // namespace
