#include "unit/call_manager/call_manager_fixture.h"

#include "platform/sip/sip_uri.h"

// A number dialled in the softphone may hold "*", "#" and "+": the call
// manager hands "*" and "#" on to the stack as they were dialled, and the
// stack's request address escapes "#" while "*" and "+" stay.
namespace {

using DialledCharactersTest = CallManagerTest;

TEST_F(DialledCharactersTest, StarAndHashReachTheStackAsDialled)
{
    make();
    registered();
    calls->notifyInitCall(QStringLiteral("*72#"));
    ASSERT_FALSE(agent->callTargets.isEmpty());
    EXPECT_EQ(agent->callTargets.last(), QStringLiteral("*72#"));
}

TEST(DialledAddressTest, HashIsEscapedInTheRequestAddressStarAndPlusStay)
{
    const struct {
        const char* dialled;
        const char* uri;
    } cases[] = {{"*72#", "sip:*72%23@pbx.test"},
                 {"#31#3055550142", "sip:%2331%233055550142@pbx.test"},
                 {"+13055550142", "sip:+13055550142@pbx.test"},
                 {"*5901", "sip:*5901@pbx.test"}};
    for (const auto& c : cases) {
        const SipUri uri = SipUri::fromUser(QString::fromLatin1(c.dialled), QStringLiteral("pbx.test"));
        ASSERT_TRUE(uri.isValid()) << c.dialled;
        EXPECT_EQ(uri.toString(), QString::fromLatin1(c.uri)) << c.dialled;
    }
}

} // namespace
