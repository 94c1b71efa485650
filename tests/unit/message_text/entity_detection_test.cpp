/*
 * Checks how message texts are split into typed pieces, how the regular expressions behind that
 * are built, and how results are cached. A table of texts goes through computeEntities, which runs
 * the patterns whatever the cache holds, and the pieces found are compared one by one with the
 * expected ones. The EcmaRegExp tests look below that, at pattern translation, case flags and the
 * text prepared for matching. The cache tests call detectEntities, which answers from a cache
 * shared by the whole process, so their fixture empties it around each test.
 */
#include "ui/message/conversation/ecma_reg_exp.h"
#include "ui/message/conversation/entity_detector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One expected piece: kind, start, end, and the mention text for mentions.
struct Piece {
    EntityType type;
    int start;
    int end;
    // Left empty for the other kinds, and the test compares it for them too, so a mention text on
    // a mail or phone piece fails.
    QString mention = {};
};

// One row of the table. The name becomes part of the test's name, so it must be unique and hold
// only letters, digits and underscores. An empty list of pieces means that nothing may be found.
struct DetectionCase {
    const char* name;
    QString text;
    std::vector<Piece> pieces;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DetectionCase. Without it, a failure would show the parameter as raw bytes.
void PrintTo(const DetectionCase& c, std::ostream* os)
{
    *os << c.name;
}

const QChar kNbsp(0x00A0);

// Lets a row show an invisible separator as "_". One unit replaces one unit, so offsets can be
// counted in the readable text: "123_Main_Street" is 15 units before and after. A text that needs
// a real underscore can't go through here, as each one is replaced.
QString withSeparators(const QString& text, char16_t separator)
{
    QString out = text;
    out.replace(QLatin1Char('_'), QChar(separator));
    return out;
}

class EntityDetectionTable : public ::testing::TestWithParam<DetectionCase> {};

// Pieces are compared by position, so a row must list them in the order in which they stand in the
// text.
TEST_P(EntityDetectionTable, FindsThePiecesAnEcmaScriptEngineFinds)
{
    const DetectionCase& c = GetParam();
    const QList<Entity> found = EntityDetector::computeEntities(c.text);
    std::vector<Piece> got;
    for (const Entity& e : found) got.push_back({e.type, e.start, e.end, e.mentionText});
    // Has to stop the test on a mismatch: the loop below indexes c.pieces with positions of got
    // and would read past its end if more pieces were found than expected.
    ASSERT_EQ(got.size(), c.pieces.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
        // Compared as int so that a failure prints the two kinds as numbers.
        EXPECT_EQ(int(got[i].type), int(c.pieces[i].type)) << c.name << " piece " << i;
        EXPECT_EQ(got[i].start, c.pieces[i].start) << c.name << " piece " << i;
        EXPECT_EQ(got[i].end, c.pieces[i].end) << c.name << " piece " << i << ": "
                                               << c.text.mid(got[i].start, got[i].end - got[i].start).toStdString();
        EXPECT_EQ(got[i].mention, c.pieces[i].mention) << c.name << " piece " << i;
    }
}

using T = EntityType;

// The expected pieces are those of the same patterns under an ECMAScript
// engine (checked with one), offsets in UTF-16 units.
INSTANTIATE_TEST_SUITE_P(
    Texts, EntityDetectionTable,
    ::testing::Values(
        DetectionCase{"www_address_then_mail", QStringLiteral("Visit www.example.com and write to ana@example.org"),
                      {{T::url, 6, 21}, {T::email, 35, 50}}},
        // The web-address pattern matches the same characters from the same
        // start and loses by priority.
        DetectionCase{"mail_alone", QStringLiteral("ana@example.org"), {{T::email, 0, 15}}},
        // The e-mail candidate starts inside the link.
        DetectionCase{"link_with_mail_like_path", QStringLiteral("http://example.com/users/ana@example.org/profile"),
                      {{T::url, 0, 48}}},
        // A mail link is one e-mail piece with its query; the web-address
        // pattern would take "mailto" for a user name and stop at the "?".
        DetectionCase{"mail_link_with_query", QStringLiteral("mailto:x@example.com?subject=hi&body=x"),
                      {{T::email, 0, 38}}},
        DetectionCase{"mail_link_in_a_sentence", QStringLiteral("Write mailto:Ana.B@example.org, thanks"),
                      {{T::email, 6, 30}}},
        DetectionCase{"mail_link_inside_a_web_link", QStringLiteral("see http://a.com/?r=mailto:x@example.com"),
                      {{T::url, 4, 40}}},
        DetectionCase{"mention_then_text", QStringLiteral("[@Ana Lopez:user-42] please call back"),
                      {{T::mention, 0, 20, QStringLiteral("@Ana Lopez")}}},
        DetectionCase{"mention_holding_a_mail", QStringLiteral("[@Ana:ana@example.org] hi"),
                      {{T::mention, 0, 22, QStringLiteral("@Ana")}}},
        DetectionCase{"dotted_number", QStringLiteral("555.123.4567"), {}},
        DetectionCase{"number_in_parentheses", QStringLiteral("(305) 555-0100"), {{T::phone, 0, 14}}},
        DetectionCase{"number_with_country_code", QStringLiteral("+1 (305) 555-0100"), {{T::phone, 0, 17}}},
        DetectionCase{"bare_ten_digits", QStringLiteral("3055550100"), {{T::phone, 0, 10}}},
        DetectionCase{"number_with_spaces", QStringLiteral("305 555 0100"), {{T::phone, 0, 12}}},
        // ECMAScript's \s takes the no-break space and the tab, but the
        // number test removes plain blanks only.
        DetectionCase{"number_split_by_nbsp", withSeparators(QStringLiteral("305_555_0100"), 0x00A0), {}},
        DetectionCase{"number_split_by_tab", QStringLiteral("305\t555\t0100"), {}},
        DetectionCase{"address_with_state_and_code", QStringLiteral("123 Oak Drive Springfield, IL 62704"),
                      {{T::address, 0, 35}}},
        // The city part takes the state and the space; the code is left.
        DetectionCase{"address_comma_after_street_word", QStringLiteral("123 Main Street, Springfield IL 62704"),
                      {{T::address, 0, 32}}},
        DetectionCase{"address_with_nbsp", withSeparators(QStringLiteral("123_Main_Street"), 0x00A0),
                      {{T::address, 0, 15}}},
        DetectionCase{"address_with_line_separator", withSeparators(QStringLiteral("Meet at 42_Elm_Road please"), 0x2028),
                      {{T::address, 8, 26}}},
        DetectionCase{"address_with_bom", withSeparators(QStringLiteral("Meet at 42_Elm_Road please"), 0xFEFF),
                      {{T::address, 8, 26}}},
        DetectionCase{"address_state_letters_in_city", QStringLiteral("Office: 1600 Pennsylvania Avenue NW, Washington, DC 20500"),
                      {{T::address, 8, 39}}},
        // Case-insensitive matching keeps non-ASCII letters apart from ASCII
        // ones: the Kelvin sign is no "k", the long s no "s", the dotted
        // capital I no "i".
        DetectionCase{"kelvin_sign_is_no_k", QStringLiteral("see site.u") + QChar(0x212A), {}},
        DetectionCase{"plain_k", QStringLiteral("see site.uk"), {{T::url, 4, 11}}},
        DetectionCase{"long_s_is_no_s", QStringLiteral("12 Main ") + QChar(0x017F) + QStringLiteral("t"), {}},
        DetectionCase{"plain_s", QStringLiteral("12 Main st"), {{T::address, 0, 10}}},
        DetectionCase{"dotted_capital_i_is_no_i", QStringLiteral("12 Main ") + QChar(0x0130) + QStringLiteral("t"), {}},
        DetectionCase{"upper_case_scheme", QStringLiteral("HTTP://EXAMPLE.COM/a"), {{T::url, 0, 20}}},
        // Offsets count UTF-16 units: an emoji is two, a lone surrogate one.
        DetectionCase{"after_an_emoji", QString::fromUtf8("\xF0\x9F\x98\x80 ana@example.org"), {{T::email, 3, 18}}},
        DetectionCase{"after_a_lone_surrogate", QChar(0xD800) + QStringLiteral(" ana@example.org"), {{T::email, 2, 17}}},
        DetectionCase{"mixed", QStringLiteral("Call me at 305-555-0100 or mail ana@example.org, site example.co"),
                      {{T::phone, 11, 23}, {T::email, 32, 47}, {T::url, 54, 64}}},
        DetectionCase{"nothing", QStringLiteral("See you tomorrow"), {}},
        DetectionCase{"empty", QString(), {}}),
    [](const ::testing::TestParamInfo<DetectionCase>& info) { return std::string(info.param.name); });

// The expected strings are built from whiteSpaceMembers() itself, so the translations check only
// where the members are put; the character lists further down check which they are. The last
// translation also has an escaped "[", which opens no class, so the \s after it still gets
// brackets of its own.
TEST(EcmaRegExpTest, WhiteSpaceIsSpelledOutInsideAndOutsideClasses)
{
    const QString members = EcmaRegExp::whiteSpaceMembers();
    EXPECT_EQ(EcmaRegExp::translate(QStringLiteral(R"(a\sb)")), QStringLiteral("a[") + members + QStringLiteral("]b"));
    // Inside a class the members go in bare, since the brackets are already there.
    EXPECT_EQ(EcmaRegExp::translate(QStringLiteral(R"([A-Z\s.])")), QStringLiteral("[A-Z") + members + QStringLiteral(".]"));
    EXPECT_EQ(EcmaRegExp::translate(QStringLiteral(R"(\S)")), QStringLiteral("[^") + members + QStringLiteral("]"));
    // An escaped backslash before "s" is no white space.
    EXPECT_EQ(EcmaRegExp::translate(QStringLiteral(R"(\\s\[\s)")),
              QStringLiteral(R"(\\s\[[)") + members + QStringLiteral("]"));

    // Every ECMAScript white space and line terminator, and nothing more.
    const EcmaRegExp space(QStringLiteral(R"(\s)"), false);
    ASSERT_TRUE(space.isValid()) << space.errorString().toStdString();
    // The run from 0x2000 to 0x200A is sampled at both ends and in the middle.
    const std::vector<char16_t> white{0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0xA0,   0x1680, 0x2000, 0x2005,
                                      0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000, 0xFEFF};
    // Near misses: 0x85 is white space to Unicode but not to ECMAScript, and 0x200B comes right
    // after the run that ends at 0x200A.
    const std::vector<char16_t> other{u'a', u'_', 0x85, 0x180E, 0x200B, 0x200C, 0x2060, 0xFFFD};
    // Matches against a subject of one unit and asks for exactly one match, so neither an empty
    // result nor a repeated one passes.
    auto matches = [&](char16_t c) {
        int count = 0;
        space.forEachMatch(EcmaRegExp::Subject(QString(QChar(c))), [&](const EcmaRegExp::Match&) { ++count; });
        return count == 1;
    };
    for (const char16_t c : white) EXPECT_TRUE(matches(c)) << std::hex << int(c);
    for (const char16_t c : other) EXPECT_FALSE(matches(c)) << std::hex << int(c);
}

TEST(EcmaRegExpTest, EveryPatternCompiles)
{
    // The list holds pointers because an initializer list can't hold references. The accessors
    // must therefore return objects that outlive the loop.
    for (const EcmaRegExp* re : {&EntityDetector::mentionRe(), &EntityDetector::emailRe(), &EntityDetector::mailLinkRe(),
                                 &EntityDetector::urlRe(), &EntityDetector::addressRe(), &EntityDetector::phoneRe()}) {
        EXPECT_TRUE(re->isValid()) << re->errorString().toStdString();
    }
    EXPECT_FALSE(EntityDetector::mentionRe().caseInsensitive());
    EXPECT_FALSE(EntityDetector::phoneRe().caseInsensitive());
    EXPECT_TRUE(EntityDetector::emailRe().caseInsensitive());
    EXPECT_TRUE(EntityDetector::mailLinkRe().caseInsensitive());
    EXPECT_TRUE(EntityDetector::urlRe().caseInsensitive());
    EXPECT_TRUE(EntityDetector::addressRe().caseInsensitive());
}

// Offsets found in a prepared subject are used on the original text, so each replacement must take
// one unit for one unit.
TEST(EcmaRegExpTest, TheSubjectKeepsEveryLength)
{
    // Six units: a lone low surrogate at 0, "a" at 1, an emoji pair at 2 and 3, the Kelvin sign at
    // 4, a lone high surrogate at 5.
    const QString text = QChar(0xDC00) + QString::fromUtf8("a\xF0\x9F\x98\x80") + QChar(0x212A) + QChar(0xD800);
    const EcmaRegExp::Subject subject(text);
    ASSERT_EQ(subject.exact.size(), text.size());
    ASSERT_EQ(subject.caseless.size(), text.size());
    EXPECT_EQ(subject.exact.at(0), QChar(QChar::ReplacementCharacter));
    EXPECT_EQ(subject.exact.mid(1, 3), text.mid(1, 3)) << "a valid pair stays";
    // Unicode case folding turns the Kelvin sign into "k", so the caseless copy replaces it while
    // the exact copy can keep it.
    EXPECT_EQ(subject.exact.at(4), QChar(0x212A));
    EXPECT_EQ(subject.caseless.at(4), QChar(QChar::ReplacementCharacter));
    EXPECT_EQ(subject.exact.at(5), QChar(QChar::ReplacementCharacter));
}

class EntityCacheTest : public ::testing::Test {
protected:
    // The size checks below count from an empty cache, and entries outlive the test that made
    // them.
    void SetUp() override { EntityDetector::entityCache().clear(); }
    // A planted list left behind would answer for its text in a later test.
    void TearDown() override { EntityDetector::entityCache().clear(); }
};

TEST_F(EntityCacheTest, TextsOfAThousandUnitsAreDetectedLongerOnesShownPlain)
{
    const QString mail = QStringLiteral("ana@example.org");
    // 985 blanks and 15 units of mail make 1000, the longest text still detected, with the piece
    // ending on its last unit.
    const QString exactly = QString(1000 - mail.size(), QLatin1Char(' ')) + mail;
    ASSERT_EQ(exactly.size(), 1000);
    const QList<Entity> found = EntityDetector::detectEntities(exactly);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].start, 985);
    EXPECT_EQ(found[0].end, 1000);
    EXPECT_TRUE(EntityDetector::entityCache().contains(exactly));

    // One more blank makes 1001 units: the result is empty although the mail is still there.
    const QString longer = QLatin1Char(' ') + exactly;
    EXPECT_TRUE(EntityDetector::detectEntities(longer).isEmpty());
    EXPECT_FALSE(EntityDetector::entityCache().contains(longer)) << "nothing is cached";
    EXPECT_EQ(EntityDetector::entityCache().size(), 1);

    // An emoji counts two units: 999 characters can be 1001 units.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // Two units of emoji, 984 blanks and 15 units of mail make 1001 units but 1000 characters, so
    // a limit counted in characters would let this text through.
    const QString withEmoji = emoji + QString(1000 - 2 - mail.size() + 1, QLatin1Char(' ')) + mail;
    ASSERT_EQ(withEmoji.size(), 1001);
    EXPECT_TRUE(EntityDetector::detectEntities(withEmoji).isEmpty());
}

TEST_F(EntityCacheTest, TheLeastRecentlyUsedTextGoesFirst)
{
    EntityCache& cache = EntityDetector::entityCache();
    // The steps below are written for this capacity; with another, different texts would be
    // evicted.
    ASSERT_EQ(cache.capacity(), 200);
    // Gives a distinct ten-digit number for each n, such as "call 3055550200" for 200. The sum
    // needs 64 bits, as 3055550000 doesn't fit a 32-bit int.
    auto text = [](int n) { return QStringLiteral("call %1").arg(3055550000LL + n); };
    for (int n = 0; n < 200; ++n) EntityDetector::detectEntities(text(n));
    ASSERT_EQ(cache.size(), 200);
    // texts() runs from the least to the most recently used.
    EXPECT_EQ(cache.texts().first(), text(0));

    // Looked up again, text 0 moves to the most recently used end; the
    // 201st distinct text then evicts text 1.
    const QList<Entity> again = EntityDetector::detectEntities(text(0));
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0].type, EntityType::phone);
    EXPECT_EQ(cache.texts().last(), text(0));
    EntityDetector::detectEntities(text(200));
    EXPECT_EQ(cache.size(), 200);
    EXPECT_FALSE(cache.contains(text(1)));
    EXPECT_TRUE(cache.contains(text(0)));
    // Text 0 has moved back and text 1 is gone, so the order is now 2 to 199, 0, 200.
    EXPECT_EQ(cache.texts().first(), text(2));
    // The contains(text(0)) above did not move text 0 to the end: asking whether a text is held is
    // no use of it.
    EXPECT_EQ(cache.texts().last(), text(200));
}

TEST_F(EntityCacheTest, AHeldListIsAnsweredWithoutDetectingAgain)
{
    EntityCache& cache = EntityDetector::entityCache();
    const QString text = QStringLiteral("mail ana@example.org");
    // A list planted for the text shows that the cache answers, not the patterns.
    const QList<Entity> planted{Entity{0, 4, EntityType::url, {}}};
    // The planted piece calls "mail" a web address, which the patterns would not give for this
    // text.
    cache.put(text, planted);
    EXPECT_EQ(EntityDetector::detectEntities(text), planted);
    // computeEntities still finds the mail while the planted list is held, so it doesn't read the
    // cache.
    EXPECT_EQ(EntityDetector::computeEntities(text).size(), 1);
    EXPECT_EQ(EntityDetector::computeEntities(text)[0].type, EntityType::email);
}

// Uses a cache of its own with room for two, so the shared one needs no clearing.
TEST(EntityCacheUnitTest, PuttingATextAgainReplacesItsEntry)
{
    EntityCache cache(2);
    cache.put(QStringLiteral("a"), {});
    cache.put(QStringLiteral("b"), {});
    // Replaces the list and makes "a" the most recent. Counted as a third entry, it would push out
    // "b".
    cache.put(QStringLiteral("a"), {Entity{0, 1, EntityType::phone, {}}});
    // The extra parentheses keep the preprocessor from splitting the macro's argument at the comma
    // inside the braces.
    EXPECT_EQ(cache.texts(), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    // Despite its name, take leaves the entry in place: "a" is still listed after "c" goes in and
    // evicts "b".
    EXPECT_EQ(cache.take(QStringLiteral("a"))->size(), 1);
    cache.put(QStringLiteral("c"), {});
    EXPECT_EQ(cache.texts(), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_FALSE(cache.take(QStringLiteral("b")).has_value());
}

}  // namespace
