/*
 * Pins how JSON values become C++ numbers and text, above all at the edges of the integer types.
 * Each table row is parsed from JSON text by obj() and handed to JsonFields, whose functions
 * either return the exact value, return nothing or throw TypeError. The last test follows the same
 * out-of-range numbers through UserConverter, where a login is refused but a message length falls
 * back to its default.
 */
#include "data/converters/json_fields.h"
#include "data/converters/user_converter.h"
#include "domain/exceptions/type_error.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <climits>

namespace {

QJsonObject obj(const char* text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // After a parse error the caller goes on with an empty object.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return doc.object();
}

// Whole numbers are range-checked before any conversion: a double outside the
// target type is a decoding error (or the fallback), never a conversion.
struct NumberCase {
    const char* json;  // {"n": ...}
    qint64 min;
    // Both bounds are inclusive: 0 passes with the range 0 to 0, and 2147483647 passes with
    // INT_MAX.
    qint64 max;
    // Empty means that wholeNumber returns nothing and requiredInteger throws TypeError for the
    // same input.
    std::optional<qint64> expected;
};

// GoogleTest finds this by the argument's namespace and prints the JSON text for a failing case;
// without it the struct would appear as raw bytes.
void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << c.json;
}

class WholeNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(WholeNumberTest, RangeIsCheckedBeforeConversion)
{
    const NumberCase& c = GetParam();
    const QJsonObject o = obj(c.json);
    EXPECT_EQ(JsonFields::wholeNumber(o.value(QStringLiteral("n")), c.min, c.max), c.expected);
    if (c.expected)
        EXPECT_EQ(JsonFields::requiredInteger(o, QStringLiteral("n"), c.min, c.max), *c.expected);
    else
        EXPECT_THROW(JsonFields::requiredInteger(o, QStringLiteral("n"), c.min, c.max), TypeError);
}

constexpr qint64 kMin = LLONG_MIN;
constexpr qint64 kMax = LLONG_MAX;

// 9223372036854775808 is one more than kMax. 9007199254740993 is 2^53 + 1, which a double would
// round to ...992, so it passes only if the integer is never taken through a double. The string
// "42" and true are refused, not converted.
INSTANTIATE_TEST_SUITE_P(
    Table, WholeNumberTest,
    ::testing::Values(NumberCase{R"({"n": 42})", kMin, kMax, 42}, NumberCase{R"({"n": -7})", kMin, kMax, -7},
                      NumberCase{R"({"n": 0})", 0, 0, 0}, NumberCase{R"({"n": 1e300})", kMin, kMax, std::nullopt},
                      NumberCase{R"({"n": -1e300})", kMin, kMax, std::nullopt},
                      NumberCase{R"({"n": 1e19})", kMin, kMax, std::nullopt},
                      NumberCase{R"({"n": 9223372036854775808})", kMin, kMax, std::nullopt},
                      NumberCase{R"({"n": 9007199254740993})", kMin, kMax, 9007199254740993LL},
                      NumberCase{R"({"n": 12.5})", kMin, kMax, std::nullopt},
                      NumberCase{R"({"n": 2147483648})", INT_MIN, INT_MAX, std::nullopt},
                      NumberCase{R"({"n": -2147483649})", INT_MIN, INT_MAX, std::nullopt},
                      NumberCase{R"({"n": 2147483647})", INT_MIN, INT_MAX, 2147483647},
                      NumberCase{R"({"n": "42"})", kMin, kMax, std::nullopt},
                      NumberCase{R"({"n": true})", kMin, kMax, std::nullopt},
                      NumberCase{R"({"n": null})", kMin, kMax, std::nullopt}));

TEST(JsonFieldsTest, OptionalAndIntForms)
{
    // "c" is beyond 64 bits, while "d" fits 64 bits but not an int. Null and missing fields are
    // both absent for the optional forms, but a number that is present and out of range still
    // throws.
    const QJsonObject o = obj(R"({"a": 5, "b": null, "c": 1e19, "d": 3000000000})");
    EXPECT_EQ(JsonFields::optionalInt(o, QStringLiteral("a")), 5);
    EXPECT_EQ(JsonFields::optionalInt(o, QStringLiteral("b")), std::nullopt);
    EXPECT_EQ(JsonFields::optionalInt(o, QStringLiteral("missing")), std::nullopt);
    EXPECT_THROW(JsonFields::optionalInt(o, QStringLiteral("c")), TypeError);
    EXPECT_THROW(JsonFields::requiredInt(o, QStringLiteral("d")), TypeError);
    EXPECT_EQ(JsonFields::optionalInteger(o, QStringLiteral("d")), 3000000000LL);
    EXPECT_THROW(JsonFields::requiredInt(o, QStringLiteral("missing")), TypeError);
}

struct TextFormCase {
    const char* json;  // {"v": ...}
    const char* text;  // null: TypeError
};

void PrintTo(const TextFormCase& c, std::ostream* os)
{
    *os << c.json;
}

class TextFormTest : public ::testing::TestWithParam<TextFormCase> {};

// textForm writes numbers out in plain decimal and passes strings through unchanged. Unlike
// wholeNumber it accepts the fraction 12.5, but whole numbers beyond 64 bits, such as -1e19,
// throw.
TEST_P(TextFormTest, NumbersInDecimalAndHugeOnesRefused)
{
    const QJsonValue v = obj(GetParam().json).value(QStringLiteral("v"));
    if (GetParam().text)
        EXPECT_EQ(JsonFields::textForm(v), QString::fromUtf8(GetParam().text));
    else
        EXPECT_THROW(JsonFields::textForm(v), TypeError);
}

INSTANTIATE_TEST_SUITE_P(Table, TextFormTest,
                         ::testing::Values(TextFormCase{R"({"v": 101})", "101"}, TextFormCase{R"({"v": -3})", "-3"},
                                           TextFormCase{R"({"v": 12.5})", "12.5"},
                                           TextFormCase{R"({"v": 9007199254740993})", "9007199254740993"},
                                           TextFormCase{R"({"v": "x"})", "x"}, TextFormCase{R"({"v": 1e300})", nullptr},
                                           TextFormCase{R"({"v": -1e19})", nullptr}));

TEST(UserConverterRangeTest, OutOfRangeNumbersAreDecodingErrors)
{
    constexpr const char* kHugeId =
        R"({"token": "a", "user": {"id": 1e300, "roles": []}, "two_fa_enabled": false, "auth_completed": true})";
    EXPECT_THROW(UserConverter::loginFrom(obj(kHugeId)), TypeError);
    // The id is valid here, so the exception comes from the role: one bad element in the list
    // fails the whole login.
    constexpr const char* kHugeRole =
        R"({"token": "a", "user": {"id": 1, "roles": [1e300]}, "two_fa_enabled": false, "auth_completed": true})";
    EXPECT_THROW(UserConverter::loginFrom(obj(kHugeRole)), TypeError);
    // The message length falls back to its default, as for any other wrong type.
    EXPECT_EQ(UserConverter::messageLength(obj(R"({"user": {"msg_size": 1e19}})")), 320);
    EXPECT_EQ(UserConverter::messageLength(obj(R"({"user": {"msg_size": -1e19}})")), 320);
    // 2147483648 is INT_MAX + 1, so the fallback already applies just past the int range and not
    // only to huge values.
    EXPECT_EQ(UserConverter::messageLength(obj(R"({"user": {"msg_size": 2147483648}})")), 320);
}

}  // namespace
