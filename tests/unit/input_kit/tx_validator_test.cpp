/*
 * Runs every validator case under both the English and the Spanish table. A validator answers with
 * an optional message, where no message means the value passes. The fixture makes the row's table
 * current before the validator is built and puts the former one back afterwards. Expected messages
 * are taken from that same table, so the cases prove which message is chosen but not how it reads;
 * the last test pins the wording itself.
 */
#include "ui/base/input/tx_validator.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/strings/strings_en.h"
#include "res/strings/strings_es.h"

#include <gtest/gtest.h>

namespace {

// Which message a case should produce. The test turns it into text through the current language's
// table, except for custom, which is the text handed to the dropdown validator.
enum class Expect { valid, required, email, phone, twoFactor, custom };

struct ValidatorCase {
    const char* name;
    // A function that makes the validator, not a ready one, so that it is built inside the test
    // when the language is already set.
    TXValidator::Validator (*make)();
    const char* value;
    Expect expect;
};

// Wraps requiredDropdown because make takes no arguments and could not pass the message on.
TXValidator::Validator dropdownWithMessage()
{
    return TXValidator::requiredDropdown(QStringLiteral("Pick a number"));
}
// With an empty message the validator is expected to fall back to the table's required-field text.
TXValidator::Validator dropdownWithoutMessage()
{
    return TXValidator::requiredDropdown(QString());
}

struct Language {
    const char* name;
    // Not owned; points to one of the two tables below.
    const StringsBase* table;
};

// Kept at namespace scope because the test parameters hold their addresses for the whole run.
const StringsEn english;
const StringsEs spanish;

class TXValidatorTest : public ::testing::TestWithParam<std::tuple<ValidatorCase, Language>> {
protected:
    void SetUp() override
    {
        // The table pointer is static and shared with other tests in the program, so the former
        // value is kept for TearDown.
        saved_ = CustomLocalizationsDelegate::stringsBase;
        CustomLocalizationsDelegate::stringsBase = std::get<1>(GetParam()).table;
    }
    void TearDown() override { CustomLocalizationsDelegate::stringsBase = saved_; }

private:
    const StringsBase* saved_ = nullptr;
};

TEST_P(TXValidatorTest, AnswersTheRuleMessageInTheCurrentLanguage)
{
    const ValidatorCase& c = std::get<0>(GetParam());
    const StringsBase& strings = *std::get<1>(GetParam()).table;
    // Builds the validator and applies it to the value in one step, both under the row's language.
    const std::optional<QString> message = c.make()(QString::fromUtf8(c.value));
    switch (c.expect) {
    // The message is read only when the expectation fails, which is exactly when there is one.
    case Expect::valid: EXPECT_FALSE(message.has_value()) << message->toStdString(); break;
    // Here and below the optional itself is compared, so a missing message fails the case as well
    // and is never dereferenced.
    case Expect::required: EXPECT_EQ(message, strings.requiredField()); break;
    case Expect::email: EXPECT_EQ(message, strings.notValidEmail()); break;
    case Expect::phone: EXPECT_EQ(message, strings.invalidPhoneNumber()); break;
    case Expect::twoFactor: EXPECT_EQ(message, strings.notValidTwoFactorCode()); break;
    case Expect::custom: EXPECT_EQ(message, QStringLiteral("Pick a number")); break;
    }
}

// Required values are not trimmed: a single blank passes. For phones, dashes, parentheses and
// blanks are dropped and ten digits must remain, so "(555) 123-4567" passes as 5551234567, while
// dots or a leading +1 make it fail. A two-factor code needs six characters that read as a whole
// number, which lets in a sign, a leading blank or hex: "+12345" and "0x1a2F" pass, while "     +"
// has six characters but no digit. The emailNotRequired rows differ from email in letting the
// empty value through.
const ValidatorCase kCases[] = {
    {"RequiredEmpty", &TXValidator::required, "", Expect::required},
    {"RequiredText", &TXValidator::required, "x", Expect::valid},
    {"RequiredBlankIsText", &TXValidator::required, " ", Expect::valid},
    {"PasswordEmpty", &TXValidator::password, "", Expect::required},
    {"PasswordText", &TXValidator::password, "secret", Expect::valid},
    {"EmailEmpty", &TXValidator::email, "", Expect::required},
    {"EmailPlain", &TXValidator::email, "ana@example.com", Expect::valid},
    {"EmailDotsAndPlus", &TXValidator::email, "ana.maria+work@mail.example.co", Expect::valid},
    {"EmailQuotedLocal", &TXValidator::email, "\"ana lopez\"@example.com", Expect::valid},
    {"EmailIpLiteral", &TXValidator::email, "ana@[192.168.0.1]", Expect::valid},
    {"EmailNoAt", &TXValidator::email, "ana.example.com", Expect::email},
    {"EmailLeadingDot", &TXValidator::email, ".ana@example.com", Expect::email},
    {"EmailDoubleDot", &TXValidator::email, "ana..lopez@example.com", Expect::email},
    {"EmailTrailingDot", &TXValidator::email, "ana.@example.com", Expect::email},
    {"EmailSpace", &TXValidator::email, "ana lopez@example.com", Expect::email},
    {"EmailOneLetterTld", &TXValidator::email, "ana@example.c", Expect::email},
    {"EmailNoDomainDot", &TXValidator::email, "ana@localhost", Expect::email},
    {"EmailAccentedDomain", &TXValidator::email, "ana@exámple.com", Expect::email},
    {"EmailTrailingLineBreak", &TXValidator::email, "ana@example.com\n", Expect::email},
    {"EmailCapitals", &TXValidator::email, "ANA@EXAMPLE.COM", Expect::valid},
    {"EmailNotRequiredEmpty", &TXValidator::emailNotRequired, "", Expect::valid},
    {"EmailNotRequiredValid", &TXValidator::emailNotRequired, "ana@example.com", Expect::valid},
    {"EmailNotRequiredInvalid", &TXValidator::emailNotRequired, "ana@", Expect::email},
    {"PhoneEmpty", &TXValidator::requiredPhone, "", Expect::required},
    {"PhoneTenDigits", &TXValidator::requiredPhone, "5551234567", Expect::valid},
    {"PhoneMasked", &TXValidator::requiredPhone, "555-123-4567", Expect::valid},
    {"PhoneParenthesesAndSpaces", &TXValidator::requiredPhone, "(555) 123-4567", Expect::valid},
    {"PhoneDotsNotRemoved", &TXValidator::requiredPhone, "555.123.4567", Expect::phone},
    {"PhoneCountryCode", &TXValidator::requiredPhone, "+1 555 123 4567", Expect::phone},
    {"PhoneNineDigits", &TXValidator::requiredPhone, "555-123-456", Expect::phone},
    {"DropdownMessageNothingChosen", &dropdownWithMessage, "", Expect::custom},
    {"DropdownMessageChosen", &dropdownWithMessage, "+15551234567", Expect::valid},
    {"DropdownEmptyMessageFallsBack", &dropdownWithoutMessage, "", Expect::required},
    {"TwoFactorEmpty", &TXValidator::validateTwoFactorAuthCode, "", Expect::required},
    {"TwoFactorSixDigits", &TXValidator::validateTwoFactorAuthCode, "012345", Expect::valid},
    {"TwoFactorFiveDigits", &TXValidator::validateTwoFactorAuthCode, "12345", Expect::twoFactor},
    {"TwoFactorSevenDigits", &TXValidator::validateTwoFactorAuthCode, "1234567", Expect::twoFactor},
    {"TwoFactorLetter", &TXValidator::validateTwoFactorAuthCode, "12a456", Expect::twoFactor},
    {"TwoFactorPlusSign", &TXValidator::validateTwoFactorAuthCode, "+12345", Expect::valid},
    {"TwoFactorMinusSign", &TXValidator::validateTwoFactorAuthCode, "-12345", Expect::valid},
    {"TwoFactorSurroundingBlank", &TXValidator::validateTwoFactorAuthCode, " 12345", Expect::valid},
    {"TwoFactorHex", &TXValidator::validateTwoFactorAuthCode, "0x1a2F", Expect::valid},
    {"TwoFactorBareHexPrefix", &TXValidator::validateTwoFactorAuthCode, "    0x", Expect::twoFactor},
    {"TwoFactorInnerBlank", &TXValidator::validateTwoFactorAuthCode, "123 45", Expect::twoFactor},
    {"TwoFactorSignOnly", &TXValidator::validateTwoFactorAuthCode, "     +", Expect::twoFactor},
};

// Combine pairs each case with each language, so a row added to kCases is tested in both without
// further work.
INSTANTIATE_TEST_SUITE_P(Rules, TXValidatorTest,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Language{"English", &english}, Language{"Spanish", &spanish})),
                         [](const auto& info) {
                             // Test names must be unique within the suite, so the language is
                             // added, as in "RequiredEmpty_Spanish". An underscore joins them
                             // because it is allowed in a parameter name, unlike a blank or a
                             // dash.
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

TEST(TXValidatorMessages, EnglishAndSpanishWording)
{
    // Asks the tables directly, so the current language plays no part here.
    EXPECT_EQ(english.requiredField(), QStringLiteral("This field is required"));
    EXPECT_EQ(spanish.requiredField(), QStringLiteral("Campo requerido"));
    EXPECT_EQ(english.notValidEmail(), QStringLiteral("Invalid email"));
    EXPECT_EQ(spanish.notValidEmail(), QStringLiteral("Email no válido"));
    EXPECT_EQ(english.invalidPhoneNumber(), QStringLiteral("Invalid phone number for USA"));
    EXPECT_EQ(spanish.invalidPhoneNumber(), QStringLiteral("Número de teléfono no válido para USA"));
    EXPECT_EQ(english.notValidTwoFactorCode(), QStringLiteral("Invalid two-factor authenticator code"));
    EXPECT_EQ(spanish.notValidTwoFactorCode(), QStringLiteral("Código de autenticación de dos factores no válido"));
}

} // namespace
