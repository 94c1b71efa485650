/*
 * Checks how a turns: entry becomes the host and port that a TLS tunnel dials. A table of URLs
 * goes through TurnTlsTunnel::relayOf, which answers an empty optional for an entry it refuses. A
 * second test gives a MediaSessionFactoryImpl a mixed list of servers and reads back the effective
 * one, where refused entries are gone and the usable turns: entry has become a plain turn: one on
 * loopback.
 */
#include "platform/media/turn_tls_tunnel.h"

#include <gtest/gtest.h>

namespace {

// The refused rows carry "" and 0 for host and port; the test returns before it would read them.
struct RelayUrlCase {
    const char* name;
    const char* url;
    bool usable;
    const char* host;
    int port;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing row would be printed as raw bytes.
void PrintTo(const RelayUrlCase& c, std::ostream* os)
{
    *os << c.url;
}

class TurnRelayUrlTest : public ::testing::TestWithParam<RelayUrlCase> {};

// Where the TLS tunnel of a turns: entry connects to: a port out of range
// must not wrap round to another port, and an IPv6 address loses its
// brackets before it is dialled.
TEST_P(TurnRelayUrlTest, GivesTheRelayHostAndPort)
{
    const RelayUrlCase& c = GetParam();
    const auto relay = TurnTlsTunnel::relayOf(QString::fromUtf8(c.url));
    // A mismatch ends the test here, so an empty relay on the next line is one the row expected.
    ASSERT_EQ(relay.has_value(), c.usable);
    if (!relay) return;
    EXPECT_EQ(relay->host, QString::fromUtf8(c.host));
    EXPECT_EQ(relay->port, c.port);
}

// 70000 is the row for wrapping: cut to 16 bits it would become 4464, a valid port. The last
// argument names each test after its row, so names must be unique and free of spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Entries, TurnRelayUrlTest,
    ::testing::Values(RelayUrlCase{"HostAndPort", "turns:relay.example.com:443?transport=tcp", true,
                                   "relay.example.com", 443},
                      RelayUrlCase{"WithoutQuery", "turns:relay.example.com:443", true, "relay.example.com", 443},
                      RelayUrlCase{"WithoutPortIsTheTurnsDefault", "turns:relay.example.com?transport=tcp", true,
                                   "relay.example.com", 5349},
                      RelayUrlCase{"Ipv6WithPort", "turns:[2001:db8::7]:443?transport=tcp", true, "2001:db8::7", 443},
                      RelayUrlCase{"Ipv6WithoutPort", "turns:[::1]", true, "::1", 5349},
                      RelayUrlCase{"PortOutOfRange", "turns:relay.example.com:70000?transport=tcp", false, "", 0},
                      RelayUrlCase{"PortZero", "turns:relay.example.com:0", false, "", 0},
                      RelayUrlCase{"PortNotANumber", "turns:relay.example.com:tls", false, "", 0},
                      RelayUrlCase{"EmptyPort", "turns:relay.example.com:?transport=tcp", false, "", 0},
                      RelayUrlCase{"NoHost", "turns::443", false, "", 0},
                      RelayUrlCase{"UnclosedBracket", "turns:[::1:443", false, "", 0},
                      RelayUrlCase{"NotTurns", "turn:relay.example.com:3478", false, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

#include "platform/media/media_session_factory_impl.h"

namespace {

// An entry the tunnel cannot dial is left out rather than carried to some
// other port; the other entries stay.
TEST(MediaSessionFactoryRelays, UnusableTurnsEntryIsLeftOut)
{
    MediaConfig config;
    config.iceServers = {IceServer{QStringLiteral("turn:127.0.0.1:3478?transport=udp"), QStringLiteral("u"),
                                   QStringLiteral("p")},
                         IceServer{QStringLiteral("turns:127.0.0.1:70000?transport=tcp"), QStringLiteral("u"),
                                   QStringLiteral("p")},
                         IceServer{QStringLiteral("turns:127.0.0.1:tls?transport=tcp"), QStringLiteral("u"),
                                   QStringLiteral("p")},
                         IceServer{QStringLiteral("turns:127.0.0.1:443?transport=tcp"), QStringLiteral("u"),
                                   QStringLiteral("p")}};
    MediaSessionFactoryImpl factory(config);
    const QList<IceServer> effective = factory.effectiveIceServers();
    ASSERT_EQ(effective.size(), 2);
    EXPECT_EQ(effective.at(0).url, QStringLiteral("turn:127.0.0.1:3478?transport=udp"));
    // The entry now points at a local port the test does not fix, so only the text on either side
    // of the port is compared.
    EXPECT_TRUE(effective.at(1).url.startsWith(QStringLiteral("turn:127.0.0.1:"))) << effective.at(1).url.toStdString();
    EXPECT_TRUE(effective.at(1).url.endsWith(QStringLiteral("?transport=tcp")));
}

}  // namespace
