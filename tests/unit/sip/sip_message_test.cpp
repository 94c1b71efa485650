#include "platform/sip/sip_address.h"
#include "platform/sip/sip_message.h"
#include "platform/sip/sip_message_parser.h"

#include <gtest/gtest.h>

namespace {

QByteArray crlf(const char* text)
{
    QByteArray b(text);
    b.replace("\n", "\r\n");
    return b;
}

const char* const kInvite =
    "INVITE sip:bob@example.com SIP/2.0\n"
    "Via: SIP/2.0/WSS df7jal23ls0d.invalid;branch=z9hG4bKasudf\n"
    "From: \"Alice, \\\"The\\\" Caller\" <sip:alice@example.com>;tag=1928301774\n"
    "To: <sip:bob@example.com>\n"
    "Call-ID: a84b4c76e66710\n"
    "CSeq: 314159 INVITE\n"
    "Max-Forwards: 70\n"
    "Contact: <sip:alice@df7jal23ls0d.invalid;transport=ws>\n"
    "Content-Type: application/sdp\n"
    "Content-Length: 5\n"
    "\n"
    "v=0\n";

} // namespace

// ---- accepted forms ---------------------------------------------------------

struct AcceptCase {
    const char* name;
    const char* text;
    const char* header;   // a header to look up
    const char* expected; // its first value
    int valueCount;       // number of values of that header
    const char* body;
};

class SipParserAccepts : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(SipParserAccepts, ReadsTheHeaderAndBody)
{
    const AcceptCase& c = GetParam();
    const auto r = SipMessageParser::parse(crlf(c.text));
    ASSERT_TRUE(r.message.has_value()) << r.error.toStdString();
    EXPECT_EQ(r.message->header(QString::fromLatin1(c.header)).toStdString(), std::string(c.expected));
    EXPECT_EQ(r.message->headerValues(QString::fromLatin1(c.header)).size(), c.valueCount);
    EXPECT_EQ(r.message->body(), QByteArray(c.body).replace("\n", "\r\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, SipParserAccepts,
    ::testing::Values(
        AcceptCase{"LongForms", kInvite, "Call-ID", "a84b4c76e66710", 1, "v=0\n"},
        AcceptCase{"CompactForms",
                   "BYE sip:a@b SIP/2.0\nv: SIP/2.0/WSS x.invalid;branch=z9hG4bK1\nf: <sip:a@b>;tag=1\n"
                   "t: <sip:c@b>;tag=2\ni: cid1\nCSeq: 2 BYE\nl: 0\n\n",
                   "Call-ID", "cid1", 1, ""},
        AcceptCase{"AnyCase",
                   "OPTIONS sip:a@b SIP/2.0\nVIA: SIP/2.0/WSS x.invalid;branch=z9hG4bK1\nfRoM: <sip:a@b>;tag=1\n"
                   "TO: <sip:c@b>\ncall-id: cid2\ncseq: 1 OPTIONS\n\n",
                   "From", "<sip:a@b>;tag=1", 1, ""},
        AcceptCase{"ListInOneHeader",
                   "SIP/2.0 200 OK\nVia: SIP/2.0/WSS a.invalid;branch=z9hG4bK1, SIP/2.0/UDP 10.0.0.1;branch=z9hG4bK2\n"
                   "Record-Route: <sip:p1;lr>,<sip:p2;lr>\nRecord-Route: <sip:p3;lr>\nFrom: <sip:a@b>;tag=1\n"
                   "To: <sip:c@b>;tag=2\nCall-ID: c3\nCSeq: 1 INVITE\nContent-Length: 0\n\n",
                   "Record-Route", "<sip:p1;lr>", 3, ""},
        AcceptCase{"CommaInsideQuotesIsNoSeparator",
                   "SIP/2.0 200 OK\nVia: SIP/2.0/WSS a.invalid;branch=z9hG4bK1\nFrom: <sip:a@b>;tag=1\n"
                   "To: <sip:c@b>;tag=2\nCall-ID: c4\nCSeq: 1 REGISTER\n"
                   "Contact: \"Smith, J\" <sip:j@h;transport=ws>;expires=60\nContent-Length: 0\n\n",
                   "Contact", "\"Smith, J\" <sip:j@h;transport=ws>;expires=60", 1, ""},
        AcceptCase{"FoldedLine",
                   "MESSAGE sip:a@b SIP/2.0\nVia: SIP/2.0/WSS x.invalid;branch=z9hG4bK1\nFrom: <sip:a@b>;tag=1\n"
                   "To: <sip:c@b>\nSubject: first part\n  second part\nCall-ID: c5\nCSeq: 1 MESSAGE\n"
                   "Content-Length: 2\n\nhi",
                   "Subject", "first part second part", 1, "hi"},
        AcceptCase{"BodyWithoutContentLength",
                   "MESSAGE sip:a@b SIP/2.0\nVia: SIP/2.0/WSS x.invalid;branch=z9hG4bK1\nFrom: <sip:a@b>;tag=1\n"
                   "To: <sip:c@b>\nCall-ID: c6\nCSeq: 1 MESSAGE\n\nhello",
                   "CSeq", "1 MESSAGE", 1, "hello"},
        AcceptCase{"ReasonPhraseWithSpaces",
                   "SIP/2.0 481 Call/Transaction Does Not Exist\nVia: SIP/2.0/WSS x.invalid;branch=z9hG4bK1\n"
                   "From: <sip:a@b>;tag=1\nTo: <sip:c@b>;tag=9\nCall-ID: c7\nCSeq: 3 NOTIFY\nContent-Length: 0\n\n",
                   "To", "<sip:c@b>;tag=9", 1, ""},
        AcceptCase{"NoReasonPhrase",
                   "SIP/2.0 200\nVia: SIP/2.0/WSS x.invalid;branch=z9hG4bK1\n"
                   "From: <sip:a@b>;tag=1\nTo: <sip:c@b>;tag=9\nCall-ID: c9\nCSeq: 3 OPTIONS\n\n",
                   "CSeq", "3 OPTIONS", 1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SipMessage, CSeqNumberAndMethodAfterAnyWhiteSpace)
{
    // The parser takes tabs and several spaces between number and method;
    // transaction matching reads both parts back.
    for (const char* cseq : {"7 BYE", "7\tBYE", "7   BYE", "7 \t BYE"}) {
        const QByteArray text = QByteArray("SIP/2.0 200 OK\r\nVia: SIP/2.0/WSS a.invalid;branch=z9hG4bK1\r\n"
                                           "From: <sip:a@b>;tag=1\r\nTo: <sip:c@b>;tag=2\r\nCall-ID: c8\r\nCSeq: ") +
                                cseq + "\r\nContent-Length: 0\r\n\r\n";
        const auto r = SipMessageParser::parse(text);
        ASSERT_TRUE(r.message.has_value()) << cseq << ": " << r.error.toStdString();
        EXPECT_EQ(r.message->cseq(), 7u) << cseq;
        EXPECT_EQ(r.message->cseqMethod(), QStringLiteral("BYE")) << cseq;
    }
}

TEST(SipMessage, RoundTripKeepsEverythingThatMatters)
{
    const auto first = SipMessageParser::parse(crlf(kInvite));
    ASSERT_TRUE(first.message);
    const QByteArray wire = first.message->serialise();
    const auto second = SipMessageParser::parse(wire);
    ASSERT_TRUE(second.message) << second.error.toStdString();
    EXPECT_EQ(second.message->serialise(), wire);
    EXPECT_EQ(second.message->method(), QStringLiteral("INVITE"));
    EXPECT_EQ(second.message->requestUri(), QStringLiteral("sip:bob@example.com"));
    EXPECT_EQ(second.message->cseq(), 314159u);
    EXPECT_EQ(second.message->fromTag(), QStringLiteral("1928301774"));
    EXPECT_EQ(second.message->topViaBranch(), QStringLiteral("z9hG4bKasudf"));
    EXPECT_EQ(second.message->body(), QByteArray("v=0\r\n"));
    EXPECT_TRUE(wire.contains("Content-Length: 5\r\n"));

    const SipAddress from = SipAddress::parse(second.message->header(QStringLiteral("From")));
    EXPECT_EQ(from.displayName(), QStringLiteral("Alice, \"The\" Caller"));
    EXPECT_EQ(from.uri().user(), QStringLiteral("alice"));
    EXPECT_EQ(from.param(QStringLiteral("tag")), QStringLiteral("1928301774"));
}

TEST(SipMessage, SerialisedResponseSetsContentLengthFromBody)
{
    SipMessage r = SipMessage::response(200, QStringLiteral("OK"));
    r.addHeader(QStringLiteral("Via"), QStringLiteral("SIP/2.0/WSS a.invalid;branch=z9hG4bK1"));
    r.addHeader(QStringLiteral("From"), QStringLiteral("<sip:a@b>;tag=1"));
    r.addHeader(QStringLiteral("To"), QStringLiteral("<sip:c@b>;tag=2"));
    r.addHeader(QStringLiteral("Call-ID"), QStringLiteral("x"));
    r.addHeader(QStringLiteral("CSeq"), QStringLiteral("1 INVITE"));
    r.addHeader(QStringLiteral("Content-Length"), QStringLiteral("999"));
    r.setBody("abc", QStringLiteral("text/plain"));
    const QByteArray wire = r.serialise();
    EXPECT_TRUE(wire.startsWith("SIP/2.0 200 OK\r\n"));
    EXPECT_TRUE(wire.contains("Content-Length: 3\r\n"));
    EXPECT_FALSE(wire.contains("999"));
    EXPECT_TRUE(wire.endsWith("\r\n\r\nabc"));
}

// ---- rejected forms ---------------------------------------------------------

struct RejectCase {
    const char* name;
    QByteArray text;
    const char* errorPart;
};

class SipParserRejects : public ::testing::TestWithParam<RejectCase> {};

TEST_P(SipParserRejects, WithAClearError)
{
    const auto r = SipMessageParser::parse(GetParam().text);
    EXPECT_FALSE(r.message.has_value());
    EXPECT_TRUE(r.error.contains(QLatin1String(GetParam().errorPart))) << r.error.toStdString();
}

namespace {
const QByteArray kHeaders = "Via: SIP/2.0/WSS x.invalid;branch=z9hG4bK1\r\nFrom: <sip:a@b>;tag=1\r\nTo: <sip:c@b>\r\n"
                            "Call-ID: c\r\n";
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, SipParserRejects,
    ::testing::Values(
        RejectCase{"Empty", QByteArray(), "empty"},
        RejectCase{"NoEmptyLine", "INVITE sip:a@b SIP/2.0\r\n" + kHeaders + "CSeq: 1 INVITE\r\n", "empty line"},
        RejectCase{"BadRequestLine", "INVITE sip:a@b\r\n" + kHeaders + "CSeq: 1 INVITE\r\n\r\n", "request line"},
        RejectCase{"WrongVersion", "INVITE sip:a@b SIP/3.0\r\n" + kHeaders + "CSeq: 1 INVITE\r\n\r\n", "version"},
        RejectCase{"BadStatus", "SIP/2.0 99 Odd\r\n" + kHeaders + "CSeq: 1 INVITE\r\n\r\n", "status line"},
        RejectCase{"MissingCallId",
                   "BYE sip:a@b SIP/2.0\r\nVia: SIP/2.0/WSS x;branch=z9hG4bK1\r\nFrom: <sip:a@b>;tag=1\r\nTo: <sip:c@b>\r\n"
                   "CSeq: 1 BYE\r\n\r\n",
                   "Call-ID"},
        RejectCase{"CSeqMethodDiffers", "BYE sip:a@b SIP/2.0\r\n" + kHeaders + "CSeq: 1 INVITE\r\n\r\n", "CSeq"},
        RejectCase{"CSeqNotANumber", "BYE sip:a@b SIP/2.0\r\n" + kHeaders + "CSeq: one BYE\r\n\r\n", "CSeq"},
        RejectCase{"HeaderWithoutColon", "BYE sip:a@b SIP/2.0\r\n" + kHeaders + "CSeq 1 BYE\r\n\r\n", "colon"},
        RejectCase{"ContinuationFirst", "BYE sip:a@b SIP/2.0\r\n  folded\r\n" + kHeaders + "CSeq: 1 BYE\r\n\r\n",
                   "continuation"},
        RejectCase{"BodyShorterThanLength",
                   "BYE sip:a@b SIP/2.0\r\n" + kHeaders + "CSeq: 1 BYE\r\nContent-Length: 50\r\n\r\nabc", "shorter"},
        RejectCase{"NegativeLength", "BYE sip:a@b SIP/2.0\r\n" + kHeaders + "CSeq: 1 BYE\r\nContent-Length: -1\r\n\r\n",
                   "Content-Length"},
        RejectCase{"HugeLength",
                   "BYE sip:a@b SIP/2.0\r\n" + kHeaders + "CSeq: 1 BYE\r\nContent-Length: 99999999999999999999\r\n\r\n",
                   "Content-Length"},
        RejectCase{"TwoLengths",
                   "BYE sip:a@b SIP/2.0\r\n" + kHeaders + "CSeq: 1 BYE\r\nContent-Length: 0\r\nl: 0\r\n\r\n",
                   "more than one"},
        RejectCase{"Oversized", "MESSAGE sip:a@b SIP/2.0\r\n" + QByteArray(70000, 'x'), "larger"},
        RejectCase{"NulInHead", QByteArray("BYE sip:a@b SIP/2.0\r\nVia: a\0b\r\n\r\n", 33), "NUL"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SipParserRefusals, OnlyARequestReadFarEnoughAndNoAckIsOfferedToBeAnswered)
{
    const QByteArray fields = "Via: SIP/2.0/WSS x.invalid;branch=z9hG4bK1\r\nFrom: <sip:a@b>;tag=1\r\nTo: <sip:c@b>\r\n"
                              "Call-ID: c\r\ni: d\r\n";
    const auto request = SipMessageParser::parse("BYE sip:a@b SIP/2.0\r\n" + fields + "CSeq: 1 BYE\r\n\r\n");
    EXPECT_FALSE(request.message);
    EXPECT_EQ(request.error, QStringLiteral("more than one Call-ID"));
    ASSERT_TRUE(request.refused);
    EXPECT_EQ(request.refusedStatus, 400);
    EXPECT_EQ(request.refused->callId(), QStringLiteral("c"));
    for (const QByteArray& text : {"SIP/2.0 200 OK\r\n" + fields + "CSeq: 1 BYE\r\n\r\n",
                                   "ACK sip:a@b SIP/2.0\r\n" + fields + "CSeq: 1 ACK\r\n\r\n",
                                   "ACK sip:a@b SIP/2.0 junk\r\n" + fields + "CSeq: 1 ACK\r\n\r\n",
                                   QByteArray("BYE sip:a@b SIP/2.0\r\nVia: SIP/2.0/WSS x.invalid;branch=z9hG4bK1\r\n"
                                              "From: <sip:a@b>;tag=1\r\nTo: \"c <sip:c@b>\r\nCall-ID: c\r\nCSeq: 1 BYE\r\n\r\n")}) {
        const auto r = SipMessageParser::parse(text);
        EXPECT_FALSE(r.message) << text.toStdString();
        EXPECT_FALSE(r.refused) << text.toStdString();
        EXPECT_EQ(r.refusedStatus, 0);
    }
}

TEST(SipAddress, ReadsNameAddrAndAddrSpec)
{
    const SipAddress a = SipAddress::parse(QStringLiteral("Ann Lee <sips:3055550142@pbx.example.com:7443;transport=ws>;tag=x"));
    EXPECT_EQ(a.displayName(), QStringLiteral("Ann Lee"));
    EXPECT_EQ(a.uri().scheme(), QStringLiteral("sips"));
    EXPECT_EQ(a.uri().port(), 7443);
    EXPECT_EQ(a.uri().param(QStringLiteral("transport")), QStringLiteral("ws"));
    EXPECT_EQ(a.param(QStringLiteral("tag")), QStringLiteral("x"));

    const SipAddress spec = SipAddress::parse(QStringLiteral("sip:bob@example.com;tag=5"));
    EXPECT_EQ(spec.uri().user(), QStringLiteral("bob"));
    EXPECT_EQ(spec.param(QStringLiteral("tag")), QStringLiteral("5"));

    EXPECT_FALSE(SipAddress::parse(QStringLiteral("\"unterminated <sip:a@b>")).isValid());
    EXPECT_FALSE(SipAddress::parse(QStringLiteral("<http://example.com>")).isValid());
    EXPECT_FALSE(SipAddress::parse(QStringLiteral("<sip:a@b:99999>")).isValid());
}
