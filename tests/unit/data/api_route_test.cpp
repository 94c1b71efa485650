/*
 * Checks that ApiRoute puts values into a path pattern and a query without letting them change the
 * shape of the URL. The value tests parse the finished target again with QUrl and compare the
 * decoded parts with the input, so they do not depend on the exact escaping. The other tests cover
 * the log form, the report of empty values and the exception when placeholders and values do not
 * match.
 */
#include "data/network/api_route.h"

#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Typed values that must arrive as exactly one path segment and one query value.
class ApiRouteValueTest : public ::testing::TestWithParam<QString> {};

TEST_P(ApiRouteValueTest, ValueStaysOneSegmentAndOneQueryValue)
{
    const QString value = GetParam();
    ApiRoute route(QStringLiteral("/api/contacts/{id}/history"), {value});
    route.query(QStringLiteral("page"), QStringLiteral("1")).query(QStringLiteral("terms"), value);

    // StrictMode rejects a malformed target. The tolerant default would repair a bare "%" from
    // "100%" into "%25" and hide a missing escape.
    const QUrl url(QStringLiteral("https://h.test/base") + route.target(), QUrl::StrictMode);
    ASSERT_TRUE(url.isValid()) << route.target().toStdString();
    const QStringList segments = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'));
    ASSERT_EQ(segments.size(), 6) << route.target().toStdString();  // "", base, api, contacts, value, history
    EXPECT_EQ(QUrl::fromPercentEncoding(segments[4].toLatin1()), value);
    EXPECT_EQ(segments[5], QStringLiteral("history"));
    EXPECT_FALSE(url.hasFragment());

    // Split the query the way a server does: at "&" and the first "=".
    const QStringList pairs = url.query(QUrl::FullyEncoded).split(QLatin1Char('&'));
    // An unescaped "&" in "a&b=c/d#e" would give three pairs here instead of two.
    ASSERT_EQ(pairs.size(), 2);
    EXPECT_EQ(pairs[0], QStringLiteral("page=1"));
    EXPECT_EQ(QUrl::fromPercentEncoding(pairs[1].section(QLatin1Char('='), 1).toLatin1()), value);
    EXPECT_FALSE(pairs[1].section(QLatin1Char('='), 1).contains(QLatin1Char('+')));  // "+" would read as a blank
}

// "%2F" has to be escaped once more, to "%252F": a single decoding must return the three
// characters, not a slash.
INSTANTIATE_TEST_SUITE_P(Table, ApiRouteValueTest,
                         ::testing::Values(QStringLiteral("a&b=c/d#e"), QStringLiteral("x?y=1"),
                                           QStringLiteral("../admin"), QStringLiteral(".."), QStringLiteral("."), QStringLiteral("john+doe@mail.test"),
                                           QStringLiteral("Ana María Núñez"), QStringLiteral("100%"),
                                           QStringLiteral("%2F"), QStringLiteral(";,@:$!'()*")));

TEST(ApiRouteTest, PatternNamesTheRouteWithoutValues)
{
    ApiRoute route(QStringLiteral("/api/devtoken/{token}"), {QStringLiteral("secret-push-token")});
    route.query(QStringLiteral("terms"), QStringLiteral("jane@mail.test"));
    EXPECT_EQ(route.pattern(), QStringLiteral("/api/devtoken/{token}"));
    EXPECT_EQ(route.path(), QStringLiteral("/api/devtoken/secret-push-token"));
    // The log form keeps the placeholder in the path and writes the query value as its own name in
    // braces, so neither the token nor the mail address shows up.
    EXPECT_EQ(route.logTarget(), QStringLiteral("/api/devtoken/{token}?terms={terms}"));
    EXPECT_FALSE(route.logTarget().contains(QStringLiteral("jane")));
}

TEST(ApiRouteTest, FixedPathAndEmptyQuery)
{
    const ApiRoute route("/api/users/me");
    EXPECT_EQ(route.target(), QStringLiteral("/api/users/me"));
    EXPECT_EQ(route.queryText(), QString());
    EXPECT_FALSE(route.hasEmptyValue());
}

TEST(ApiRouteTest, AnEmptyValueIsReportedSoTheRouteIsNeverSent)
{
    EXPECT_TRUE(ApiRoute(QStringLiteral("/api/devtoken/{token}"), {QString()}).hasEmptyValue());
    // One empty value among several is enough for the report. A single blank, below, still counts
    // as a value.
    EXPECT_TRUE(ApiRoute(QStringLiteral("/a/{x}/b/{y}"), {QStringLiteral("1"), QString()}).hasEmptyValue());
    EXPECT_FALSE(ApiRoute(QStringLiteral("/a/{x}"), {QStringLiteral(" ")}).hasEmptyValue());
}

TEST(ApiRouteTest, PlaceholderCountMustMatchValues)
{
    // The constructor throws in both directions: a placeholder left without a value, and a value
    // without a placeholder.
    EXPECT_THROW(ApiRoute(QStringLiteral("/api/domains/change/{uuid}")), std::invalid_argument);
    EXPECT_THROW(ApiRoute(QStringLiteral("/api/x"), {QStringLiteral("extra")}), std::invalid_argument);
}

} // namespace
