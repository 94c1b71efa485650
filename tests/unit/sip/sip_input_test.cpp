#include "platform/sip/sip_address.h"
#include "platform/sip/sip_digest.h"
#include "platform/sip/sip_message.h"
#include "platform/sip/sip_message_parser.h"
#include "platform/sip/sip_uri.h"

#include <gtest/gtest.h>

// Outside input the stack reads: limits that hold for our own serialised
// output, addresses and tags, control characters, URIs and the values we
// build from them. Inputs the fuzz targets found are kept here as cases.

namespace {

const QByteArray kBase = "MESSAGE sip:a@b SIP/2.0\r\nVia: SIP/2.0/WSS x.invalid;branch=z9hG4bK1\r\n"
                         "From: <sip:a@b>;tag=1\r\nTo: <sip:c@b>\r\nCall-ID: c\r\nCSeq: 1 MESSAGE\r\n";

// kBase (5 fields) and further fields up to `fields` in all.
QByteArray withFields(int fields, bool contentLength)
{
    QByteArray text = kBase;
    for (int i = 5; i < fields; ++i) text += "X-F" + QByteArray::number(i) + ": v\r\n";
    if (contentLength) text += "Content-Length: 2\r\n";
    return text + "\r\nhi";
}

// Whatever the parser takes, it takes again once serialised, unchanged.
void expectRoundTrip(const QByteArray& input)
{
    const auto first = SipMessageParser::parse(input);
    if (!first.message) return;
    const QByteArray wire = first.message->serialise();
    const auto second = SipMessageParser::parse(wire);
    ASSERT_TRUE(second.message) << second.error.toStdString();
    EXPECT_EQ(second.message->serialise(), wire);
}

} // namespace

TEST(SipParserLimits, TheMostHeaderFieldsWithoutContentLengthParseAgainOnceSerialised)
{
    // The fuzzer's round trip: 256 fields and no Content-Length, which the
    // serialiser adds as the 257th.
    const auto r = SipMessageParser::parse(withFields(256, false));
    ASSERT_TRUE(r.message) << r.error.toStdString();
    ASSERT_NO_FATAL_FAILURE(expectRoundTrip(withFields(256, false)));
    EXPECT_TRUE(SipMessageParser::parse(withFields(256, true)).message);
    for (const bool length : {false, true}) {
        const auto more = SipMessageParser::parse(withFields(257, length));
        EXPECT_FALSE(more.message);
        EXPECT_TRUE(more.error.contains(QLatin1String("header fields"))) << more.error.toStdString();
    }
}

TEST(SipParserLimits, AMessageThatGrowsPastTheSizeLimitOnceSerialisedIsRefused)
{
    // Bare LF line ends and compact names take fewer bytes than the
    // serialised form: near the limit the input fits and its wire form would not.
    QByteArray text = "MESSAGE sip:a@b SIP/2.0\nv: SIP/2.0/WSS x.invalid;branch=z9hG4bK1\nf: <sip:a@b>;tag=1\n"
                      "t: <sip:c@b>\ni: c\nCSeq: 1 MESSAGE\n";
    for (int i = 0; i < 200; ++i) text += "s: x\n";
    text += "\n";
    text += QByteArray(SipMessageParser::kMaxMessageSize - text.size(), 'b');
    ASSERT_EQ(text.size(), SipMessageParser::kMaxMessageSize);
    const auto r = SipMessageParser::parse(text);
    EXPECT_FALSE(r.message);
    EXPECT_TRUE(r.error.contains(QLatin1String("serialised"))) << r.error.toStdString();
    ASSERT_NO_FATAL_FAILURE(expectRoundTrip(text));
}

// ---- control characters -----------------------------------------------------

struct ControlCase {
    const char* name;
    QByteArray text;
};

class SipParserRefusesControls : public ::testing::TestWithParam<ControlCase> {};

TEST_P(SipParserRefusesControls, InTheStartLineOrAnyHeaderField)
{
    const auto r = SipMessageParser::parse(GetParam().text);
    EXPECT_FALSE(r.message) << "taken: " << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SipParserRefusesControls,
    ::testing::Values(
        // A nonce with a bare CR would land in our Authorization header.
        ControlCase{"BareCrInChallenge", "SIP/2.0 401 Unauthorized\r\nVia: SIP/2.0/WSS x.invalid;branch=z9hG4bK1\r\n"
                                         "From: <sip:a@b>;tag=1\r\nTo: <sip:a@b>;tag=2\r\nCall-ID: c\r\nCSeq: 1 REGISTER\r\n"
                                         "WWW-Authenticate: Digest realm=\"b\", nonce=\"ab\rX-Injected: 1\"\r\n\r\n"},
        // Via, From, To and CSeq are copied into our responses.
        ControlCase{"BareCrInVia", QByteArray("OPTIONS sip:a@b SIP/2.0\r\nVia: SIP/2.0/WSS x.invalid;branch=z9\rX: 1\r\n"
                                              "From: <sip:a@b>;tag=1\r\nTo: <sip:c@b>\r\nCall-ID: c\r\nCSeq: 1 OPTIONS\r\n\r\n")},
        ControlCase{"ControlInValue", kBase + "Subject: a\x01z\r\n\r\n"},
        ControlCase{"DelInValue", kBase + "Subject: a\x7fz\r\n\r\n"},
        ControlCase{"EscapeInRequestUri", QByteArray("OPTIONS sip:a\x1b@b SIP/2.0\r\nVia: SIP/2.0/WSS x.invalid;branch=z9\r\n"
                                                     "From: <sip:a@b>;tag=1\r\nTo: <sip:c@b>\r\nCall-ID: c\r\nCSeq: 1 OPTIONS\r\n\r\n")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SipParserControls, BareCrInFromIsRefusedAndCrLfStillEndsLines)
{
    QByteArray text = kBase;
    text.replace("From: <sip:a@b>;tag=1", "From: <sip:a@b>;tag=1\rX-Injected: 1");
    EXPECT_FALSE(SipMessageParser::parse(text + "\r\n").message);
    // Tabs in values and LF-only line ends stay accepted.
    EXPECT_TRUE(SipMessageParser::parse(kBase + "Subject: a\tb\r\n\r\n").message);
    QByteArray lf = kBase + "\r\n";
    lf.replace("\r\n", "\n");
    EXPECT_TRUE(SipMessageParser::parse(lf).message);
}

TEST(SipMessageWire, AMessageWithALineBreakInAFieldNeverGoesOut)
{
    SipMessage m = SipMessage::request(QStringLiteral("MESSAGE"), QStringLiteral("sip:a@b"));
    m.addHeader(QStringLiteral("To"), QStringLiteral("<sip:a@b>"));
    EXPECT_EQ(m.wireError(), QString());
    SipMessage injected = m;
    injected.addHeader(QStringLiteral("Subject"), QStringLiteral("x\r\nX-Injected: 1"));
    EXPECT_FALSE(injected.wireError().isEmpty());
    SipMessage badUri = SipMessage::request(QStringLiteral("INVITE"), QStringLiteral("sip:1002\r\nX: 1@b"));
    EXPECT_FALSE(badUri.wireError().isEmpty());
    SipMessage badReason = SipMessage::response(200, QStringLiteral("OK\r\nX: 1"));
    EXPECT_FALSE(badReason.wireError().isEmpty());
}

TEST(SipDigestInput, AChallengeValueWithAControlCharacterIsNotAnswered)
{
    EXPECT_TRUE(SipDigest::parseChallenge(QStringLiteral("Digest realm=\"b\", nonce=\"abc\"")));
    for (const char* value : {"Digest realm=\"b\", nonce=\"ab\rc\"", "Digest realm=\"b\nX: 1\", nonce=\"abc\"",
                              "Digest realm=\"b\", nonce=\"abc\", opaque=\"o\x01\""})
        EXPECT_FALSE(SipDigest::parseChallenge(QString::fromLatin1(value))) << value;
}

// ---- addresses and tags -----------------------------------------------------

struct TagCase {
    const char* value;
    const char* tag;
    const char* display;
};

void PrintTo(const TagCase& c, std::ostream* os)
{
    *os << c.value;
}

class SipTagsAndAddresses : public ::testing::TestWithParam<TagCase> {};

TEST_P(SipTagsAndAddresses, OneReaderForDisplayNamesAndTags)
{
    const QString value = QString::fromUtf8(GetParam().value);
    SipMessage m = SipMessage::request(QStringLiteral("BYE"), QStringLiteral("sip:a@b"));
    m.addHeader(QStringLiteral("From"), value);
    m.addHeader(QStringLiteral("To"), value);
    EXPECT_EQ(m.fromTag(), QString::fromUtf8(GetParam().tag));
    EXPECT_EQ(m.toTag(), QString::fromUtf8(GetParam().tag));
    EXPECT_EQ(SipMessage::parameter(value, QStringLiteral("tag")), QString::fromUtf8(GetParam().tag));
    const SipAddress a = SipAddress::parse(value);
    EXPECT_TRUE(a.isValid());
    EXPECT_EQ(a.displayName(), QString::fromUtf8(GetParam().display));
    // Without its tag, the same address again.
    const SipAddress bare = SipAddress::parse(a.withoutParam(QStringLiteral("tag")));
    EXPECT_TRUE(bare.param(QStringLiteral("tag")).isNull());
    EXPECT_EQ(bare.displayName(), a.displayName());
    EXPECT_EQ(bare.uriText(), a.uriText());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SipTagsAndAddresses,
    ::testing::Values(TagCase{R"("Bob \"B" <sip:bob@acme>;tag=abc)", "abc", "Bob \"B"},
                      TagCase{R"("Bob \\" <sip:bob@acme>;tag=abc)", "abc", "Bob \\"},
                      TagCase{R"("x>y;tag=no" <sip:bob@acme>;tag=yes)", "yes", "x>y;tag=no"},
                      TagCase{R"("a, <b>" <sip:bob@acme>;x=1;tag=t2;y)", "t2", "a, <b>"},
                      TagCase{R"(Bob <sip:bob@acme;tag=uri>;tag=hdr)", "hdr", "Bob"},
                      TagCase{R"(sip:bob@acme;tag=spec)", "spec", ""},
                      TagCase{R"(<sip:bob@acme>;tag="q\"t")", "q\"t", ""}));

TEST(SipAddressBuild, OurDisplayNameIsQuotedEscapedAndReadBack)
{
    const SipUri uri = SipUri::parse(QStringLiteral("sip:1001@pbx.test"));
    const QString text =
        SipAddress::nameAddr(QStringLiteral("Ann \"A\" \\ Lee\r\n"), uri, QStringLiteral(";tag=ours"));
    EXPECT_EQ(text, QStringLiteral(R"("Ann \"A\" \\ Lee" <sip:1001@pbx.test>;tag=ours)"));
    const SipAddress back = SipAddress::parse(text);
    EXPECT_EQ(back.displayName(), QStringLiteral("Ann \"A\" \\ Lee"));
    EXPECT_EQ(back.param(QStringLiteral("tag")), QStringLiteral("ours"));
    EXPECT_EQ(SipAddress::nameAddr(QString(), uri), QStringLiteral("<sip:1001@pbx.test>"));
    EXPECT_EQ(SipAddress::nameAddr(QStringLiteral("x"), SipUri::parse(QStringLiteral("sip:a b@h"))), QString());
}

TEST(SipAddressParse, MalformedAddressesAreInvalid)
{
    for (const char* text : {R"("unterminated <sip:a@b>)", R"(<sip:a@b)", R"("name" junk <sip:a@b>)",
                             R"("name" sip:a@b)", R"(<sip:a b@h>)", R"(<sip:a@b>junk)", R"(*)", R"(<>)",
                             R"(<sip:a@b>;tag="x)", R"(Bob" <sip:a@b>)", R"("Bob"" <sip:a@b>)", R"(sip:a@b;tag="x)"})
        EXPECT_FALSE(SipAddress::parse(QString::fromLatin1(text)).isValid()) << text;
}

// ---- URIs -------------------------------------------------------------------

TEST(SipUriParse, OnlyTheGrammarsUrisAreValid)
{
    for (const char* text : {"sip:1002@pbx.test", "sips:a@[::1]:5061;transport=ws", "sip:pbx.test", "SIP:a@h",
                             "sip:%2B1305@h", "sip:a;b=c@h", "sip:*5901@h", "sip:park+*5901@h;lr",
                             "sip:a@h?Subject=x&Priority=urgent", "sip:a:pw@h", "sip:a@h-1.example_x.com:65535",
                             "sip:a@[2001:db8::192.0.2.1]", "sip:[::]", "sip:a@[1:2:3:4:5:6:7:8]:5060", "sip:a@[1::]"})
        EXPECT_TRUE(SipUri::parse(QString::fromLatin1(text)).isValid()) << text;
    for (const char* text : {"sip:a b@h", "sip:a@h\r\nX: 1", "sip:a@h>", "sip:@h", "sip:a@", "sip:a@h:0",
                             "sip:a@h:99999", "sip:a@h:", "sip:a%zz@h", "sip:a%2@h", "sip:a@h;=x", "sip:a\"@h",
                             "sip:a@h ;x", "tel:+1305", "sip:a@[::1", "sip:a@[]", "sip:a@h?x", "sip:a@-h", "sip:a<@h",
                             "sip:ä@h", "sip:a@h#x", "sip:a@h;x=\\",
                             // IPv6 references that are none
                             "sip:a@[2001:db8:::192.0.2.1]", "sip:a@[1:2:3:4:5:6:7:8:9]", "sip:a@[1:2:3:4:5:6:7]",
                             "sip:a@[12345::1]", "sip:a@[::1::2]", "sip:a@[::256.1.1.1]", "sip:a@[1.2.3.4]",
                             "sip:a@[fe80::1%25eth0]", "sip:a@[::1.2.3]", "sip:a@[1:2:3:4:5:6:7:8::]"})
        EXPECT_FALSE(SipUri::parse(QString::fromUtf8(text)).isValid()) << text;
    const SipUri u = SipUri::parse(QStringLiteral("sips:a@[::1]:5061;transport=ws"));
    EXPECT_EQ(u.hostPort(), QStringLiteral("[::1]:5061"));
    EXPECT_EQ(u.param(QStringLiteral("transport")), QStringLiteral("ws"));
    EXPECT_EQ(u.toString(), QStringLiteral("sips:a@[::1]:5061;transport=ws"));
}

TEST(SipUriBuild, TheUserPartIsEscapedWhereTheRfcAsks)
{
    const struct {
        const char* user;
        const char* escaped;
    } cases[] = {{"1002", "1002"},
                 {"john doe", "john%20doe"},
                 {"+1 (305) 555-0101", "+1%20(305)%20555-0101"},
                 {"*5901#", "*5901%23"},
                 {"ñ", "%C3%B1"},
                 {"a;b?c/d@e", "a%3Bb%3Fc%2Fd%40e"},
                 {"%41", "%2541"}};
    for (const auto& c : cases) {
        EXPECT_EQ(SipUri::escapeUser(QString::fromUtf8(c.user)), QString::fromLatin1(c.escaped)) << c.user;
        const SipUri u = SipUri::fromUser(QString::fromUtf8(c.user), QStringLiteral("pbx.test"));
        ASSERT_TRUE(u.isValid()) << c.user;
        EXPECT_EQ(u.toString(), QStringLiteral("sip:%1@pbx.test").arg(QLatin1String(c.escaped)));
    }
    EXPECT_FALSE(SipUri::fromUser(QStringLiteral("1002\r\nX-Injected: 1"), QStringLiteral("pbx.test")).isValid());
    EXPECT_FALSE(SipUri::fromUser(QStringLiteral("1002"), QStringLiteral("pbx.test\r\nX: 1")).isValid());
    EXPECT_FALSE(SipUri::fromUser(QString(), QStringLiteral("pbx.test")).isValid());
    EXPECT_FALSE(SipUri::fromUser(QStringLiteral("1002"), QStringLiteral("pbx test")).isValid());
}
