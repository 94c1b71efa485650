#include "platform/sip/sip_digest.h"

#include <gtest/gtest.h>

// Published digest vectors: RFC 2617 section 3.5 and RFC 7616 section 3.9.1
// (MD5), plus the RFC 2069 form without qop.
struct DigestVector {
    const char* name;
    const char* user;
    const char* realm;
    const char* password;
    const char* method;
    const char* uri;
    const char* nonce;
    const char* qop;
    const char* nc;
    const char* cnonce;
    const char* response;
};

class SipDigestVectors : public ::testing::TestWithParam<DigestVector> {};

TEST_P(SipDigestVectors, GiveThePublishedResponse)
{
    const DigestVector& v = GetParam();
    EXPECT_EQ(SipDigest::response(QString::fromLatin1(v.user), QString::fromLatin1(v.realm), QString::fromLatin1(v.password),
                                  QString::fromLatin1(v.method), QString::fromLatin1(v.uri), QString::fromLatin1(v.nonce),
                                  QString::fromLatin1(v.qop), QString::fromLatin1(v.nc), QString::fromLatin1(v.cnonce))
                  .toStdString(),
              std::string(v.response));
}

INSTANTIATE_TEST_SUITE_P(
    Rfc, SipDigestVectors,
    ::testing::Values(
        DigestVector{"Rfc2617", "Mufasa", "testrealm@host.com", "Circle Of Life", "GET", "/dir/index.html",
                     "dcd98b7102dd2f0e8b11d0f600bfb0c093", "auth", "00000001", "0a4f113b",
                     "6629fae49393a05397450978507c4ef1"},
        DigestVector{"Rfc7616Md5", "Mufasa", "http-auth@example.org", "Circle of Life", "GET", "/dir/index.html",
                     "7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v", "auth", "00000001",
                     "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ", "8ca523f5e9506fed4657c9700eebdbec"},
        DigestVector{"Rfc2069NoQop", "Mufasa", "testrealm@host.com", "Circle Of Life", "GET", "/dir/index.html",
                     "dcd98b7102dd2f0e8b11d0f600bfb0c093", "", "", "", "670fd8c2df070c60b045671b8b24ff02"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SipDigest, ReadsChallengesAndBuildsTheAuthorization)
{
    const auto c = SipDigest::parseChallenge(QStringLiteral(
        "Digest realm=\"testrealm@host.com\", qop=\"auth,auth-int\", nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", "
        "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\""));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->realm, QStringLiteral("testrealm@host.com"));
    EXPECT_EQ(c->qop, QStringList({QStringLiteral("auth"), QStringLiteral("auth-int")}));
    const QString auth = SipDigest::authorization(*c, QStringLiteral("Mufasa"), QStringLiteral("Circle Of Life"),
                                                  QStringLiteral("GET"), QStringLiteral("/dir/index.html"), 1,
                                                  QStringLiteral("0a4f113b"));
    EXPECT_TRUE(auth.contains(QLatin1String("response=\"6629fae49393a05397450978507c4ef1\"")));
    EXPECT_TRUE(auth.contains(QLatin1String("qop=auth, nc=00000001, cnonce=\"0a4f113b\"")));
    EXPECT_TRUE(auth.contains(QLatin1String("opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"")));

    const auto noQop = SipDigest::parseChallenge(QStringLiteral("Digest realm=\"r\", nonce=\"n\", stale=TRUE"));
    ASSERT_TRUE(noQop);
    EXPECT_TRUE(noQop->stale);
    EXPECT_FALSE(SipDigest::authorization(*noQop, QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("REGISTER"),
                                          QStringLiteral("sip:d"), 1, QStringLiteral("c"))
                     .contains(QLatin1String("qop")));

    EXPECT_FALSE(SipDigest::parseChallenge(QStringLiteral("Basic realm=\"r\"")));
    EXPECT_FALSE(SipDigest::parseChallenge(QStringLiteral("Digest realm=\"r\", nonce=\"n\", algorithm=SHA-256")));
    EXPECT_FALSE(SipDigest::parseChallenge(QStringLiteral("Digest realm=\"r\"")));
}
