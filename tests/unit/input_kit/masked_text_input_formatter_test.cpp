/*
 * Passes a single edit through a newly built MaskedTextInputFormatter and compares the returned
 * text and caret with a table row. Nothing carries over between rows, so each gives the complete
 * state before and after the edit. Together the rows show that the mask sets the greatest length
 * and the places where the separator goes in, and that an edit making the text too long is
 * answered with the old text.
 */
#include "ui/base/input/masked_text_input_formatter.h"

#include <gtest/gtest.h>

namespace {

struct MaskCase {
    const char* name;
    const char* mask;
    const char* separator;
    const char* oldText;
    const char* newText;
    // Caret that comes with newText. The table has no old caret, because the test puts it at the
    // end of oldText.
    int newCaret;
    const char* expectedText;
    // Differs from newCaret when a separator goes in: "5551" with caret 4 becomes "555-1" with
    // caret 5.
    int expectedCaret;
};

class MaskedTextInputFormatterTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskedTextInputFormatterTest, KeepsTheExpectedValue)
{
    const MaskCase& c = GetParam();
    const MaskedTextInputFormatter formatter(QString::fromUtf8(c.mask), QString::fromUtf8(c.separator));
    // strlen counts bytes and QString counts UTF-16 units, so this caret is the end of the old
    // text only while oldText is plain ASCII, as it is in the rows below.
    const TextEditingValue result = formatter.formatEditUpdate({QString::fromUtf8(c.oldText), static_cast<int>(strlen(c.oldText))},
                                                               {QString::fromUtf8(c.newText), c.newCaret});
    EXPECT_EQ(result.text, QString::fromUtf8(c.expectedText));
    EXPECT_EQ(result.selectionEnd, c.expectedCaret);
}

// A refused edit gives back the old text with the caret at its end. The 12 characters of the phone
// mask refuse the 13 of "555-123-45678", so "555-123-4567" and caret 12 remain. A paste that is
// too long is not cut to fit: "55512345678901" leaves "555" and caret 3.
INSTANTIATE_TEST_SUITE_P(
    Masks, MaskedTextInputFormatterTest,
    ::testing::Values(
        // Phone mask: typing.
        MaskCase{"PhoneFirstDigit", "000-000-0000", "-", "", "5", 1, "5", 1},
        MaskCase{"PhoneThirdDigit", "000-000-0000", "-", "55", "555", 3, "555", 3},
        MaskCase{"PhoneFourthDigitGetsSeparator", "000-000-0000", "-", "555", "5551", 4, "555-1", 5},
        MaskCase{"PhoneFifthCharacter", "000-000-0000", "-", "555-1", "555-12", 6, "555-12", 6},
        MaskCase{"PhoneEighthDigitGetsSeparator", "000-000-0000", "-", "555-123", "555-1234", 8, "555-123-4", 9},
        MaskCase{"PhoneTwelfthCharacterFillsMask", "000-000-0000", "-", "555-123-456", "555-123-4567", 12, "555-123-4567", 12},
        MaskCase{"PhoneThirteenthRefused", "000-000-0000", "-", "555-123-4567", "555-123-45678", 13, "555-123-4567", 12},
        // Deleting and replacing are kept as they are.
        MaskCase{"PhoneDeleteSeparator", "000-000-0000", "-", "555-1", "555-", 4, "555-", 4},
        MaskCase{"PhoneDeleteAll", "000-000-0000", "-", "555-1", "", 0, "", 0},
        MaskCase{"PhoneReplaceSameLength", "000-000-0000", "-", "555-1", "555-9", 5, "555-9", 5},
        // Pasting.
        MaskCase{"PastePastMaskRefusedWhole", "000-000-0000", "-", "555", "55512345678901", 14, "555", 3},
        MaskCase{"PasteEndingOnSeparatorKeepsOnlyLast", "000-000-0000", "-", "5", "5123", 4, "5-3", 5},
        MaskCase{"PasteExactlyMaskLength", "000-000-0000", "-", "", "555-123-4567", 12, "555-123-4567", 12},
        MaskCase{"PasteNotOnSeparator", "000-000-0000", "-", "", "55512", 5, "55512", 5},
        // Card expiry.
        MaskCase{"ExpiryThirdGetsSlash", "00/00", "/", "12", "123", 3, "12/3", 4},
        MaskCase{"ExpiryFull", "00/00", "/", "12/3", "12/34", 5, "12/34", 5},
        MaskCase{"ExpirySixthRefused", "00/00", "/", "12/34", "12/345", 6, "12/34", 5},
        // Security code: only a length limit.
        MaskCase{"CvvThree", "0000", "", "12", "123", 3, "123", 3},
        MaskCase{"CvvFour", "0000", "", "123", "1234", 4, "1234", 4},
        MaskCase{"CvvFifthRefused", "0000", "", "1234", "12345", 5, "1234", 4},
        // No character class is enforced.
        MaskCase{"LettersPass", "000-000-0000", "-", "ab", "abc", 3, "abc", 3}),
    [](const ::testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.name); });

} // namespace
