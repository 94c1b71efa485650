#include "sip/sdp_codec_optimizer.h"

#include <gtest/gtest.h>

namespace {

struct SdpCase {
    const char* name;
    const char* in;
    const char* out;
};

class PrioritizeG722Test : public ::testing::TestWithParam<SdpCase> {};

TEST_P(PrioritizeG722Test, RewritesAsExpected)
{
    EXPECT_EQ(SdpCodecOptimizer::prioritizeG722(QString::fromUtf8(GetParam().in)).toStdString(),
              std::string(GetParam().out));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrioritizeG722Test,
    ::testing::Values(
        SdpCase{"EmptyText", "", ""},
        SdpCase{"MovesG722ToTheFrontKeepingPortAndProtocol",
                "v=0\r\nm=audio 49170 UDP/TLS/RTP/SAVPF 111 9 0 8\r\na=rtpmap:111 opus/48000/2\r\na=rtpmap:9 G722/8000\r\n",
                "v=0\r\nm=audio 49170 UDP/TLS/RTP/SAVPF 9 111 0 8\r\na=rtpmap:111 opus/48000/2\r\na=rtpmap:9 G722/8000\r\n"},
        SdpCase{"WithoutG722ComesBackByteForByte",
                "v=0\nm=audio 9 RTP/AVP 0 8\na=rtpmap:0 PCMU/8000\n",
                "v=0\nm=audio 9 RTP/AVP 0 8\na=rtpmap:0 PCMU/8000\n"},
        SdpCase{"LfOnlyBecomesCrLfAndTheTrailingBreakStays",
                "v=0\nm=audio 9 RTP/AVP 0 9\na=rtpmap:9 G722/8000\n",
                "v=0\r\nm=audio 9 RTP/AVP 9 0\r\na=rtpmap:9 G722/8000\r\n"},
        SdpCase{"RtpmapMatchIgnoresCase",
                "m=audio 9 RTP/AVP 0 9\r\nA=RTPMAP:9 g722/8000",
                "m=audio 9 RTP/AVP 9 0\r\nA=RTPMAP:9 g722/8000"},
        SdpCase{"MediaPrefixTestIsExact",
                "M=audio 9 RTP/AVP 0 9\r\na=rtpmap:9 G722/8000",
                "M=audio 9 RTP/AVP 0 9\r\na=rtpmap:9 G722/8000"},
        SdpCase{"AlreadyFirstIsRebuiltIdentical",
                "m=audio 9 RTP/AVP 9 0 8\r\na=rtpmap:9 G722/8000",
                "m=audio 9 RTP/AVP 9 0 8\r\na=rtpmap:9 G722/8000"},
        SdpCase{"MissingFromTheFormatListIsAddedAtTheFront",
                "m=audio 9 RTP/AVP 0 8\r\na=rtpmap:9 G722/8000",
                "m=audio 9 RTP/AVP 9 0 8\r\na=rtpmap:9 G722/8000"},
        SdpCase{"ThreeTokensAreLeftAlone",
                "m=audio 9 RTP/AVP\r\na=rtpmap:9 G722/8000",
                "m=audio 9 RTP/AVP\r\na=rtpmap:9 G722/8000"},
        SdpCase{"OnlyTheFirstG722LineCounts",
                "m=audio 9 RTP/AVP 0 9 122\r\na=rtpmap:9 G722/8000\r\na=rtpmap:122 G722/8000",
                "m=audio 9 RTP/AVP 9 0 122\r\na=rtpmap:9 G722/8000\r\na=rtpmap:122 G722/8000"},
        SdpCase{"VideoAndApplicationLinesAreNotTouched",
                "m=audio 9 RTP/AVP 0 9\r\nm=video 9 RTP/AVP 96 9\r\nm=application 9 UDP/DTLS/SCTP 9\r\na=rtpmap:9 G722/8000",
                "m=audio 9 RTP/AVP 9 0\r\nm=video 9 RTP/AVP 96 9\r\nm=application 9 UDP/DTLS/SCTP 9\r\na=rtpmap:9 G722/8000"},
        SdpCase{"EveryAudioLineIsRewritten",
                "m=audio 9 RTP/AVP 0 9\r\nm=audio 10 RTP/AVP 8 9\r\na=rtpmap:9 G722/8000",
                "m=audio 9 RTP/AVP 9 0\r\nm=audio 10 RTP/AVP 9 8\r\na=rtpmap:9 G722/8000"},
        SdpCase{"OnlyTheFirstEqualTokenMoves",
                "m=audio 9 RTP/AVP 0 9 9\r\na=rtpmap:9 G722/8000",
                "m=audio 9 RTP/AVP 9 0 9\r\na=rtpmap:9 G722/8000"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
