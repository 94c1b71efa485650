/*
 * Checks how txTextHighlightSpans cuts a name into runs around the first place where the search
 * text occurs. A match gives three spans, and a run that has no text is kept as an empty span; no
 * match gives the whole name as one unmarked span, and an empty name gives none. Letter case is
 * ignored, accents count, and characters special to regular expressions stand for themselves.
 */
#include "ui/base/text/tx_text_highlight_spans.h"

#include <gtest/gtest.h>

namespace {

struct HighlightCase {
    const char* name;
    const char* text;
    const char* search;
    // Expected runs: before | marked | after; "-" means no spans at all,
    // "=" the whole name unmarked.
    const char* before;
    const char* marked;
    const char* after;
};

class TXTextHighlightTest : public ::testing::TestWithParam<HighlightCase> {};

TEST_P(TXTextHighlightTest, SplitsAroundTheFirstOccurrence)
{
    const HighlightCase& c = GetParam();
    const auto spans = txTextHighlightSpans(QString::fromUtf8(c.text), QString::fromUtf8(c.search));
    // The two markers are tested before the runs are compared, so a row cannot expect a first run
    // that is itself "-" or "=".
    if (QString::fromUtf8(c.before) == QLatin1String("-")) {
        EXPECT_TRUE(spans.empty());
        return;
    }
    if (QString::fromUtf8(c.before) == QLatin1String("=")) {
        ASSERT_EQ(spans.size(), 1u);
        EXPECT_EQ(spans[0], (TextHighlightSpan{QString::fromUtf8(c.text), false}));
        return;
    }
    // Stops the test here if the count is wrong, before the spans are indexed.
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[0], (TextHighlightSpan{QString::fromUtf8(c.before), false}));
    // The marked run carries the name's own letters, not those typed: searching "SMI" marks "Smi".
    EXPECT_EQ(spans[1], (TextHighlightSpan{QString::fromUtf8(c.marked), true}));
    EXPECT_EQ(spans[2], (TextHighlightSpan{QString::fromUtf8(c.after), false}));
}

// The search is cleaned before matching: "+1 555 123" becomes "1555123", which leaves "4567" of
// "15551234567". " + " is cleaned down to nothing and then acts like an empty search, giving an
// empty run, an empty marked run and the whole name after them.
INSTANTIATE_TEST_SUITE_P(
    Names, TXTextHighlightTest,
    ::testing::Values(
        HighlightCase{"EmptyName", "", "abc", "-", "", ""},
        HighlightCase{"NoOccurrence", "John Smith", "xyz", "=", "", ""},
        HighlightCase{"CaseInsensitive", "John Smith", "SMI", "John ", "Smi", "th"},
        HighlightCase{"LowerSearchUpperName", "MARÍA LÓPEZ", "maría", "", "MARÍA", " LÓPEZ"},
        HighlightCase{"AccentedCaseFolds", "Ángel Núñez", "NÚÑ", "Ángel ", "Núñ", "ez"},
        HighlightCase{"AccentsAreNotIgnored", "José", "jose", "=", "", ""},
        HighlightCase{"OnlyFirstOfSeveral", "ana banana", "ana", "", "ana", " banana"},
        HighlightCase{"FirstOfSeveralInside", "banana", "an", "b", "an", "ana"},
        HighlightCase{"PlusAndBlanksRemoved", "15551234567", "+1 555 123", "", "1555123", "4567"},
        HighlightCase{"SurroundingTabsTrimmed", "Support line", "\tline\t", "Support ", "line", ""},
        HighlightCase{"BracketsLiteral", "Sales (East) [2]", "(east)", "Sales ", "(East)", " [2]"},
        HighlightCase{"DotsAndStarsLiteral", "a.b*c", ".b*", "a", ".b*", "c"},
        HighlightCase{"RegexLikeTextDoesNotMatchElsewhere", "abc", "a.c", "=", "", ""},
        HighlightCase{"EmptySearchMarksNothing", "Office", "", "", "", "Office"},
        HighlightCase{"BlankSearchMarksNothing", "Office", " + ", "", "", "Office"},
        HighlightCase{"MatchAtEnd", "Front desk", "DESK", "Front ", "desk", ""}),
    [](const ::testing::TestParamInfo<HighlightCase>& info) { return std::string(info.param.name); });

} // namespace
