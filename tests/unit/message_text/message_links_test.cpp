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
        // "https://" goes only before a text without a scheme: a mail link
        // never becomes a web address (user "mailto", host x.com).
        LinkCase{"mail_link", "mailto:bob@x.com", ""},
        LinkCase{"mail_link_with_query", "mailto:x@example.com?subject=hi&body=x", ""},
        LinkCase{"other_scheme", "ftp:example.com", ""},
        LinkCase{"script", "javascript:alert.com", ""},
        // A user name or password before the host hides where the link leads.
        LinkCase{"user_and_password", "https://mailto:x@example.com", ""},
        LinkCase{"user_before_host", "https://bank.example.com@other.example.com/login", ""},
        LinkCase{"empty_user", "https://@example.com", ""},
        LinkCase{"no_scheme_with_user", "bob@example.com/x", ""},
        // Refused: not a valid web address once prefixed.
        LinkCase{"no_host", "https://", ""},
        LinkCase{"space_in_host", "https://exa mple.com", ""},
        LinkCase{"empty", "", ""}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

TEST(MessageLinksTest, ALinkNamingAUserIsToldApart)
{
    for (const char* named : {"https://mailto:x@example.com", "http://bank.example.com@other.example.com",
                              "https://@example.com", "bob@example.com/x"}) {
        EXPECT_TRUE(MessageLinks::namesAUser(QString::fromUtf8(named))) << named;
    }
    for (const char* other : {"https://example.com/a@b", "www.example.com", "mailto:x@example.com",
                              "javascript:alert.com", ""}) {
        EXPECT_FALSE(MessageLinks::namesAUser(QString::fromUtf8(other))) << other;
    }
}

TEST(MessageLinksTest, ASchemeIsALetterThenLettersDigitsPlusMinusOrDotsBeforeAColon)
{
    for (const char* with : {"https://x", "MAILTO:x@example.com", "svn+ssh:x", "a.b-c:x", "localhost:8080"})
        EXPECT_TRUE(MessageLinks::hasScheme(QString::fromUtf8(with))) << with;
    for (const char* without : {"www.example.com", "example.com/a:b", "1http://x", ":x", "www.exam ple.com:x", ""})
        EXPECT_FALSE(MessageLinks::hasScheme(QString::fromUtf8(without))) << without;
}

using Fault = DesktopLauncher::MailFault;

struct MailCase {
    const char* name;
    const char* text;
    // The mail link handed to the desktop, or "" when refused.
    const char* link;
    // Why it is refused.
    Fault fault = Fault::none;
};

class MailLinkTable : public ::testing::TestWithParam<MailCase> {};

// A "mailto:" text is checked as the launcher checks every mail link and
// then built again from its parts, so that the mail program reads what was
// checked; a bare address is built into one. A refused one says why.
TEST_P(MailLinkTable, AMailPieceBecomesAMailLinkOrSaysWhyNot)
{
    const MailCase& c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    const QUrl url = MessageLinks::mailAddress(text);
    EXPECT_EQ(url.toString(QUrl::FullyEncoded).toStdString(), c.link) << c.text;
    EXPECT_EQ(MessageLinks::mailFault(text), c.fault) << c.text;
    if (!url.isEmpty()) {
        EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
        EXPECT_TRUE(url.host().isEmpty());
        EXPECT_TRUE(DesktopLauncher::mayOpen(url));
    } else {
        EXPECT_FALSE(DesktopLauncher::mailFaultText(c.fault).isEmpty());
    }
    // The link as written reaches the desktop only when it is accepted.
    if (MessageLinks::isMailLink(text.trimmed()))
        EXPECT_EQ(DesktopLauncher::mayOpen(QUrl(text.trimmed(), QUrl::StrictMode)), c.fault == Fault::none) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Mail, MailLinkTable,
    ::testing::Values(
        MailCase{"bare", "ana.b+c@example.org", "mailto:ana.b+c@example.org"},
        MailCase{"link", "mailto:x@example.com", "mailto:x@example.com"},
        MailCase{"link_with_subject_and_body", "mailto:x@example.com?subject=hi&body=x",
                 "mailto:x@example.com?subject=hi&body=x"},
        MailCase{"blanks_around", " mailto:x@example.com ", "mailto:x@example.com"},
        MailCase{"scheme_in_capitals", "MAILTO:x@example.com?subject=hi", "mailto:x@example.com?subject=hi"},
        // Field names are read in any case; the link handed on writes them
        // in small letters, the subject first.
        MailCase{"field_names_in_capitals", "mailto:x@example.com?Body=b&SUBJECT=s",
                 "mailto:x@example.com?subject=s&body=b"},
        // Spaces and accents in a subject stay the subject's.
        MailCase{"encoded_subject", "mailto:x@example.com?subject=Hola%20se%C3%B1or",
                 "mailto:x@example.com?subject=Hola%20se%C3%B1or"},
        // A "?" in a subject stays in it: no second query for a mail program
        // to read.
        MailCase{"question_mark_in_subject", "mailto:x@example.com?subject=x?cc=y@example.com",
                 "mailto:x@example.com?subject=x%3Fcc%3Dy%40example.com"},
        // A fragment: the mail program may read more fields after the "#".
        MailCase{"fields_after_a_fragment", "mailto:a@b.co?subject=x#&cc=evil@x.co&attach=/etc/passwd", "",
                 Fault::fragment},
        MailCase{"empty_fragment", "mailto:a@b.co#", "", Fault::fragment},
        // A line break in a subject or body makes a header of its own.
        MailCase{"line_break_in_subject", "mailto:a@b.co?subject=x%0D%0ABcc:%20evil@x.co", "",
                 Fault::controlCharacter},
        MailCase{"line_feed_in_body", "mailto:a@b.co?body=hi%0Athere", "", Fault::controlCharacter},
        MailCase{"tab_in_subject", "mailto:a@b.co?subject=a%09b", "", Fault::controlCharacter},
        MailCase{"nul_in_body", "mailto:a@b.co?body=a%00b", "", Fault::controlCharacter},
        MailCase{"line_break_in_address", "mailto:a%0D%0A@b.co", "", Fault::controlCharacter},
        // Any field besides one subject and one body.
        MailCase{"attachment", "mailto:a@b.co?attach=/etc/passwd", "", Fault::otherFields},
        MailCase{"copy_to_another", "mailto:x@example.com?cc=y@example.com", "", Fault::otherFields},
        MailCase{"encoded_field_name", "mailto:x@example.com?%62cc=y@example.com", "", Fault::otherFields},
        MailCase{"two_subjects", "mailto:x@example.com?subject=a&subject=b", "", Fault::otherFields},
        MailCase{"another_recipient", "mailto:x@example.com?to=y@example.com", "", Fault::otherFields},
        MailCase{"two_addresses", "mailto:x@example.com,y@example.com", "", Fault::address},
        MailCase{"no_address", "mailto:not-an-address", "", Fault::address},
        MailCase{"nothing_after_the_scheme", "mailto:", "", Fault::address},
        MailCase{"bare_with_query", "ana@example.org?subject=x", "", Fault::address},
        MailCase{"bad_escape", "mailto:x@example.com?subject=%zz", "", Fault::malformed}),
    [](const ::testing::TestParamInfo<MailCase>& info) { return std::string(info.param.name); });

TEST(MessageLinksTest, OtherSchemesAreNeverOpenedInTheBrowser)
{
    for (const char* refused : {"file:///etc/passwd", "qrc:/res/x.png", "data:text/html,<b>x</b>", "javascript:alert(1)",
                                "mailto:ana@example.org", "ftp://example.com/f", "tel:3055550100", "https:///path",
                                "https://mailto:x@example.com", "https://user@example.com"}) {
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
