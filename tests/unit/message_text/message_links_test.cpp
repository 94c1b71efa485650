#include "ui/message/conversation/message_links.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LinkCase {
    const char* name;
    const char* text;
    // The address opened, or "" when the link is refused.
    const char* opened;
};

class WebAddressTable : public ::testing::TestWithParam<LinkCase> {};

TEST_P(WebAddressTable, OnlyWebAddressesWithAHostAreOpened)
{
    const LinkCase& c = GetParam();
    const std::optional<QUrl> url = MessageLinks::webAddress(QString::fromUtf8(c.text));
    if (std::string(c.opened).empty()) {
        EXPECT_FALSE(url.has_value()) << c.text << " -> " << (url ? url->toString().toStdString() : std::string());
    } else {
        ASSERT_TRUE(url.has_value()) << c.text;
        EXPECT_EQ(url->toString(QUrl::FullyEncoded).toStdString(), c.opened);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, WebAddressTable,
    ::testing::Values(
        // Without a scheme "https://" goes before the text.
        LinkCase{"no_scheme", "www.example.com", "https://www.example.com"},
        LinkCase{"no_scheme_with_path", "example.co/a?b=1#c", "https://example.co/a?b=1#c"},
        LinkCase{"http_kept", "http://example.com/x", "http://example.com/x"},
        LinkCase{"https_kept", "https://example.com", "https://example.com"},
        // A scheme in capitals is still the scheme, not a host name.
        LinkCase{"upper_case_scheme", "HTTPS://EXAMPLE.COM/A", "https://example.com/A"},
        // What follows the prefix is an address of its own: user information
        // and a host, shown as they are before anything opens.
        LinkCase{"mail_like", "mailto:bob@x.com", "https://mailto:bob@x.com"},
        // Refused: not a valid web address once prefixed.
        LinkCase{"script", "javascript:alert.com", ""},
        LinkCase{"no_host", "https://", ""},
        LinkCase{"space_in_host", "https://exa mple.com", ""},
        LinkCase{"empty", "", ""}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

TEST(MessageLinksTest, OtherSchemesAreNeverOpenedInTheBrowser)
{
    for (const char* refused : {"file:///etc/passwd", "qrc:/res/x.png", "data:text/html,<b>x</b>", "javascript:alert(1)",
                                "mailto:ana@example.org", "ftp://example.com/f", "tel:3055550100", "https:///path"}) {
        EXPECT_FALSE(MessageLinks::isOpenableWebAddress(QUrl(QString::fromUtf8(refused)))) << refused;
    }
    EXPECT_TRUE(MessageLinks::isOpenableWebAddress(QUrl(QStringLiteral("https://example.com"))));
    EXPECT_TRUE(MessageLinks::isOpenableWebAddress(QUrl(QStringLiteral("http://example.com"))));
}

TEST(MessageLinksTest, TheMapSearchEncodesTheAddressAsAUriComponent)
{
    EXPECT_EQ(MessageLinks::encodeUriComponent(QStringLiteral("A-Z_a.z~!*'() &=/?#,+é")),
              QStringLiteral("A-Z_a.z~!*'()%20%26%3D%2F%3F%23%2C%2B%C3%A9"));
    EXPECT_EQ(MessageLinks::mapSearchAddress(QStringLiteral("123 Oak Drive\nSpringfield, IL 62704"),
                                             QStringLiteral("https://maps.example.com/"))
                  .toString(QUrl::FullyEncoded),
              QStringLiteral("https://maps.example.com/maps/search/?api=1&query=123%20Oak%20Drive%0ASpringfield%2C%20IL%2062704"));
    EXPECT_EQ(MessageLinks::mailAddress(QStringLiteral("ana.b+c@example.org")).toString(),
              QStringLiteral("mailto:ana.b+c@example.org"));
}

}  // namespace
