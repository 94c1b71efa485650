/*
 * Checks that an SDP offer meant for trickle ICE is turned into a complete one that a SIP peer can
 * use without later messages. The rewriter gets the offer and the gathered candidates, writes each
 * candidate into the text, and puts the address and port of the best one into the c= and m= lines.
 * The tests work on the resulting text and read the port back with audioPort. Offers without a
 * usable candidate, with a rejected section or with candidates already inline are covered as well.
 */
#include "platform/media/sip_sdp_rewriter.h"

#include <gtest/gtest.h>

namespace {

// What webrtcbin leaves after gathering: trickle, port 9, 0.0.0.0 and the
// candidates only reported one by one.
const QString kTrickleOffer = QStringLiteral(
    "v=0\r\n"
    "o=- 1 0 IN IP4 0.0.0.0\r\n"
    "s=-\r\n"
    "t=0 0\r\n"
    "a=ice-options:trickle\r\n"
    "a=group:BUNDLE audio0\r\n"
    "m=audio 9 UDP/TLS/RTP/SAVPF 111 9 0 8 101\r\n"
    "c=IN IP4 0.0.0.0\r\n"
    "a=ice-ufrag:u\r\n"
    "a=ice-pwd:p\r\n"
    "a=ice-options:trickle\r\n"
    "a=rtcp-mux\r\n"
    "a=sendrecv\r\n"
    "a=rtpmap:111 OPUS/48000/2\r\n"
    "a=mid:audio0\r\n");

struct RewriteCase {
    const char* name;
    QList<SipSdpRewriter::Candidate> candidates;
    QString expectedConnection;
    int expectedPort;
};

class SipSdpRewriterTest : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(SipSdpRewriterTest, PutsTheDefaultCandidateInConnectionAndPort)
{
    const RewriteCase& c = GetParam();
    const QString out = SipSdpRewriter::toFullSdp(kTrickleOffer, c.candidates);
    // The trickle option stands in the offer twice, at session level and in the audio section;
    // both must go.
    EXPECT_FALSE(out.contains(QStringLiteral("trickle"))) << out.toStdString();
    EXPECT_TRUE(out.contains(c.expectedConnection)) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("c=IN IP4 0.0.0.0"))) << out.toStdString();
    EXPECT_EQ(SipSdpRewriter::audioPort(out), c.expectedPort);
    EXPECT_TRUE(out.endsWith(QStringLiteral("a=end-of-candidates\r\n"))) << out.toStdString();
    for (const auto& cand : c.candidates) {
        // Candidates may come with or without the "a=" prefix. It is removed here so that the
        // search below can add it once, and a doubled "a=a=" in the output would fail.
        const QString bare = cand.line.startsWith(QLatin1String("a=")) ? cand.line.mid(2) : cand.line;
        // Searching with the line breaks on both sides matches whole lines, so a candidate that is
        // cut short or has text added does not count.
        EXPECT_EQ(out.count(QStringLiteral("\r\na=") + bare + QStringLiteral("\r\n")), 1) << out.toStdString();
    }
    EXPECT_FALSE(out.contains(QStringLiteral("\n\n")));
}

// A UDP relay wins over a TCP relay although its priority is lower (505414655 against 905414655),
// and a relay wins over a host address. Component 2 is RTCP and is passed over despite its higher
// priority. An IPv6 candidate also changes the address type in the c= line to IP6.
INSTANTIATE_TEST_SUITE_P(
    Candidates, SipSdpRewriterTest,
    ::testing::Values(
        RewriteCase{"OneUdpRelay",
                    {{0, QStringLiteral("candidate:1 1 UDP 505414655 203.0.113.7 49170 typ relay raddr 0.0.0.0 rport 0")}},
                    QStringLiteral("c=IN IP4 203.0.113.7"), 49170},
        RewriteCase{"UdpRelayBeforeTcpRelayWhateverThePriority",
                    {{0, QStringLiteral("candidate:2 1 TCP 905414655 203.0.113.8 443 typ relay tcptype passive")},
                     {0, QStringLiteral("candidate:1 1 UDP 505414655 203.0.113.7 49170 typ relay")}},
                    QStringLiteral("c=IN IP4 203.0.113.7"), 49170},
        RewriteCase{"RelayBeforeHost",
                    {{0, QStringLiteral("candidate:3 1 UDP 2015363327 192.168.1.4 50000 typ host")},
                     {0, QStringLiteral("candidate:1 1 UDP 505414655 203.0.113.7 49170 typ relay")}},
                    QStringLiteral("c=IN IP4 203.0.113.7"), 49170},
        RewriteCase{"RtpComponentOnly",
                    {{0, QStringLiteral("candidate:1 2 UDP 905414655 203.0.113.9 40000 typ relay")},
                     {0, QStringLiteral("candidate:1 1 UDP 505414655 203.0.113.7 49170 typ relay")}},
                    QStringLiteral("c=IN IP4 203.0.113.7"), 49170},
        RewriteCase{"Ipv6Relay",
                    {{0, QStringLiteral("a=candidate:1 1 UDP 505414655 2001:db8::7 49172 typ relay")}},
                    QStringLiteral("c=IN IP6 2001:db8::7"), 49172}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SipSdpRewriter, CandidatesAlreadyInlineAreNotRepeated)
{
    const QString line = QStringLiteral("candidate:1 1 UDP 505414655 203.0.113.7 49170 typ relay");
    // Appends to a copy, as the shared offer is constant. The same candidate is then passed in
    // again, and must still appear once.
    const QString withInline = QString(kTrickleOffer).append(QStringLiteral("a=") + line + QStringLiteral("\r\n"));
    const QString out = SipSdpRewriter::toFullSdp(withInline, {{0, line}});
    EXPECT_EQ(out.count(QStringLiteral("a=candidate:")), 1);
    EXPECT_EQ(out.count(QStringLiteral("a=end-of-candidates")), 1);
}

TEST(SipSdpRewriter, WithoutCandidatesThePlaceholderStays)
{
    const QString out = SipSdpRewriter::toFullSdp(kTrickleOffer, {});
    // Port 9 is the placeholder from the offer; with nothing to choose from it is kept, while the
    // trickle option is still removed.
    EXPECT_EQ(SipSdpRewriter::audioPort(out), 9);
    EXPECT_FALSE(out.contains(QStringLiteral("trickle")));
}

// In an SDP offer or answer, port 0 marks a media section as rejected. Writing a candidate's port
// there would bring the section back to life.
TEST(SipSdpRewriter, RejectedSectionKeepsPortZero)
{
    QString sdp = kTrickleOffer;
    sdp.replace(QStringLiteral("m=audio 9 "), QStringLiteral("m=audio 0 "));
    const QString out =
        SipSdpRewriter::toFullSdp(sdp, {{0, QStringLiteral("candidate:1 1 UDP 505414655 203.0.113.7 49170 typ relay")}});
    EXPECT_EQ(SipSdpRewriter::audioPort(out), 0);
}

// The priority must be a number and the port must fit into 16 bits, so "x" and 99999 both make a
// candidate invalid. A candidate with port 0 must not be chosen either, since its port would mark
// the audio section as rejected; the placeholder 9 stays.
TEST(SipSdpRewriter, MalformedCandidatesAreNotChosen)
{
    EXPECT_FALSE(SipSdpRewriter::parseCandidate(QStringLiteral("candidate:1 1 UDP x 1.2.3.4 5 typ relay")).valid);
    EXPECT_FALSE(SipSdpRewriter::parseCandidate(QStringLiteral("candidate:1 1 UDP 5 1.2.3.4 99999 typ relay")).valid);
    EXPECT_FALSE(SipSdpRewriter::parseCandidate(QStringLiteral("garbage")).valid);
    const QString out = SipSdpRewriter::toFullSdp(kTrickleOffer, {{0, QStringLiteral("candidate:1 1 UDP 5 1.2.3.4 0 typ relay")}});
    EXPECT_EQ(SipSdpRewriter::audioPort(out), 9);
}

}  // namespace
