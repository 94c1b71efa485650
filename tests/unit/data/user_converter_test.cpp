/*
 * Turns server JSON into login and user models, takes a user through its local stored form and
 * back, and picks the session cookie out of login headers. Literals pass through obj() into the
 * static UserConverter functions, and the tests then compare the resulting fields or expect a
 * TypeError. The strict readers throw when a required member is missing or has the wrong type,
 * while messageLength answers 320 instead. No state is shared between the cases, so their order
 * does not matter.
 */
#include "data/converters/user_converter.h"
#include "domain/exceptions/type_error.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Parses a literal for the tests. EXPECT is used because the ASSERT macros return without a value
// and so cannot stand in a function that returns one; a malformed literal therefore marks the test
// failed but still yields an empty object. Valid JSON whose top level is an array also yields an
// empty object, without a failure.
QJsonObject obj(const char* text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return doc.object();
}

// The JSON stays as text so that a failing case can print the exact input.
struct LengthCase {
    const char* json;
    int expected;
};

class MessageLengthTest : public ::testing::TestWithParam<LengthCase> {};

// The fallback must never throw: the table feeds it wrong types at both levels, the user and its
// msg_size.
TEST_P(MessageLengthTest, ReadsUserMsgSizeOrFallsBackTo320)
{
    EXPECT_EQ(UserConverter::messageLength(obj(GetParam().json)), GetParam().expected) << GetParam().json;
}

// Zero is a real size and is kept, so the fallback must not test for a falsy value. Text is not
// converted ("480" gives 320), a fraction is not rounded (12.5 gives 320), and 1e12, which is too
// large for a 32-bit int, gives 320 rather than a truncated number.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageLengthTest,
    ::testing::Values(LengthCase{R"({"user": {"msg_size": 480}})", 480},
                      LengthCase{R"({"user": {"msg_size": 0}})", 0},
                      LengthCase{R"({"user": {"msg_size": "480"}})", 320},
                      LengthCase{R"({"user": {"msg_size": 12.5}})", 320},
                      LengthCase{R"({"user": {"msg_size": null}})", 320},
                      LengthCase{R"({"user": {}})", 320},
                      LengthCase{R"({"user": null})", 320},
                      LengthCase{R"({"user": "text"})", 320},
                      LengthCase{R"({"user": {"msg_size": 1e12}})", 320},
                      LengthCase{R"({})", 320}));

// Keeps two kinds of absence apart: hasHeaders false leaves the model's headers unset, while
// hasHeaders true with a null setCookie gives headers that lack the cookie entry.
struct CookieCase {
    bool hasHeaders;
    const char* setCookie;  // null: no "set-cookie" header
    std::optional<QString> expected;
};

class TwoFactorCookieTest : public ::testing::TestWithParam<CookieCase> {};

// The header name is inserted in lower case, which is the spelling the lookup has to find.
TEST_P(TwoFactorCookieTest, TakesTheFirstCookieOnlyWhenItIsPhpSessId)
{
    LoginModel model;
    if (GetParam().hasHeaders) {
        QHash<QString, QString> headers{{QStringLiteral("content-type"), QStringLiteral("application/json")}};
        if (GetParam().setCookie) headers.insert(QStringLiteral("set-cookie"), QString::fromUtf8(GetParam().setCookie));
        model.headers = headers;
    }
    EXPECT_EQ(model.getExtraInfoForTwoFactor(), GetParam().expected);
}

// A newline separates cookies and a semicolon separates a cookie from its attributes.
// "PHPSESSID=abc123\nlang=en; path=/" is thus cut at the newline and gives "PHPSESSID=abc123", but
// with lang=en in front the answer is empty, even though the session cookie follows. "other=1;
// PHPSESSID=abc123" is also empty, since the name must open the header.
INSTANTIATE_TEST_SUITE_P(
    Table, TwoFactorCookieTest,
    ::testing::Values(
        CookieCase{true, "PHPSESSID=abc123; path=/; HttpOnly", QStringLiteral("PHPSESSID=abc123")},
        CookieCase{true, "PHPSESSID=abc123", QStringLiteral("PHPSESSID=abc123")},
        CookieCase{true, "lang=en; path=/\nPHPSESSID=abc123; path=/", std::nullopt},
        CookieCase{true, "lang=en\nPHPSESSID=abc123; path=/", std::nullopt},
        CookieCase{true, "PHPSESSID=abc123\nlang=en; path=/", QStringLiteral("PHPSESSID=abc123")},
        CookieCase{true, "other=1; PHPSESSID=abc123", std::nullopt},
        CookieCase{true, nullptr, std::nullopt},
        CookieCase{false, nullptr, std::nullopt}));

// Mixes types on purpose: the id and one role are numbers, and the last name and phone number are
// left out.
constexpr const char* kLogin = R"({
  "token": "access", "refresh_token": "refresh",
  "user": {"id": 101, "email": "a@b.test", "domain": "d-1", "roles": ["ROLE_USER", 7],
           "extension": {"extension": "1001", "password": "pw", "user": "1001"}, "msg_size": 480},
  "realtime": {"mercure_hub": "https://hub.test/.well-known/mercure", "token": "sub", "topics": ["t1", "t2"]},
  "two_fa_enabled": false, "auth_completed": true
})";

TEST(UserConverterTest, LoginFromReadsTokensUserRealtimeAndFlags)
{
    const LoginModel m = UserConverter::loginFrom(obj(kLogin));
    EXPECT_EQ(m.token.token, QStringLiteral("access"));
    EXPECT_EQ(m.token.refreshToken, QStringLiteral("refresh"));
    ASSERT_TRUE(m.user);
    EXPECT_EQ(m.user->id, QStringLiteral("101"));  // a number becomes its decimal text
    // The numeric role 7 is kept as the text "7" rather than dropped or rejected.
    EXPECT_EQ(m.user->roles, (QStringList{QStringLiteral("ROLE_USER"), QStringLiteral("7")}));
    EXPECT_EQ(m.user->domain, QStringLiteral("d-1"));
    ASSERT_TRUE(m.user->sipConfig);
    EXPECT_EQ(m.user->sipConfig->extension, QStringLiteral("1001"));
    // An absent name reads as empty text, whereas the absent phone number below stays an unset
    // optional. A null and an empty QString compare equal, so this line accepts either.
    EXPECT_EQ(m.user->name, QString());
    EXPECT_TRUE(m.user->domainsUsers.isEmpty());
    EXPECT_FALSE(m.user->phoneNumber);
    ASSERT_TRUE(m.realTimeConfiguration);
    EXPECT_EQ(m.realTimeConfiguration->topics, (QStringList{QStringLiteral("t1"), QStringLiteral("t2")}));
    EXPECT_FALSE(m.twoFaEnabled);
    EXPECT_TRUE(m.authCompleted);
    // The converter sees the body alone, so the headers stay unset here.
    EXPECT_FALSE(m.headers);
}

// Null and absent mean the same for the user and the realtime block; neither is an error. The two
// flags and the token are present throughout because they are required.
TEST(UserConverterTest, LoginFromWithNullOrMissingUserAndRealtime)
{
    const LoginModel nulls = UserConverter::loginFrom(
        obj(R"({"token": "a", "refresh_token": null, "user": null, "realtime": null, "two_fa_enabled": true, "auth_completed": false})"));
    EXPECT_FALSE(nulls.user);
    EXPECT_FALSE(nulls.realTimeConfiguration);
    EXPECT_FALSE(nulls.token.refreshToken);
    EXPECT_TRUE(nulls.twoFaEnabled);
    EXPECT_EQ(UserConverter::messageLength(obj(R"({"user": null})")), 320);

    const LoginModel missing =
        UserConverter::loginFrom(obj(R"({"token": "a", "two_fa_enabled": false, "auth_completed": true})"));
    EXPECT_FALSE(missing.user);
    EXPECT_FALSE(missing.realTimeConfiguration);

    // A user without a SIP account is valid when its extension is null. The id is given as text
    // this time, so both forms of id are accepted across these tests.
    const LoginModel noExtension = UserConverter::loginFrom(obj(
        R"({"token": "a", "user": {"id": "7", "roles": [], "extension": null, "email": null, "domain": null}, "two_fa_enabled": false, "auth_completed": true})"));
    ASSERT_TRUE(noExtension.user);
    EXPECT_FALSE(noExtension.user->sipConfig);
    EXPECT_FALSE(noExtension.user->email);
    EXPECT_FALSE(noExtension.user->domain);
}

class LoginFromRejectsTest : public ::testing::TestWithParam<const char*> {};

// The literal is streamed on failure because the cases have no names of their own.
TEST_P(LoginFromRejectsTest, MissingOrMistypedRequiredMemberIsATypeError)
{
    EXPECT_THROW(UserConverter::loginFrom(obj(GetParam())), TypeError) << GetParam();
}

// Nested blocks are optional as a whole but strict once present: a user needs roles, an extension
// needs more than its number, and realtime needs topics. An empty array for the user is rejected
// although null is accepted, and the text "false" does not pass for a boolean.
INSTANTIATE_TEST_SUITE_P(
    Table, LoginFromRejectsTest,
    ::testing::Values(R"({"token": "a", "auth_completed": true})",
                      R"({"token": "a", "two_fa_enabled": false})",
                      R"({"token": "a", "two_fa_enabled": "false", "auth_completed": true})",
                      R"({"token": null, "two_fa_enabled": false, "auth_completed": true})",
                      R"({"refresh_token": "r", "two_fa_enabled": false, "auth_completed": true})",
                      R"({"token": "a", "user": {"id": 1}, "two_fa_enabled": false, "auth_completed": true})",
                      R"({"token": "a", "user": {"id": 1, "roles": [], "extension": {"extension": "1"}}, "two_fa_enabled": false, "auth_completed": true})",
                      R"({"token": "a", "realtime": {"mercure_hub": "h", "token": "t"}, "two_fa_enabled": false, "auth_completed": true})",
                      R"({"token": "a", "user": [], "two_fa_enabled": false, "auth_completed": true})"));

// Domains arrive wrapped, one "domain" object inside each list entry, and the last name is spelled
// "lastname" here, unlike in the local form.
constexpr const char* kFullUser = R"({
  "id": 5, "domain": "d-1", "roles": ["ROLE_ADMIN"], "name": "Dana", "email": null, "lastname": "Demo",
  "phone_number": "+13055550101", "timezone": null,
  "domainsUsers": [{"domain": {"domainName": "acme", "domainUuid": "d-1", "domainDescription": "Acme"}},
                   {"domain": {"domainName": "west", "domainUuid": "d-2", "domainDescription": null}}]
})";

TEST(UserConverterTest, FullUserReadsLastNameFromLowerCaseMemberAndDomains)
{
    const User u = UserConverter::fullUserFromJson(obj(kFullUser));
    EXPECT_EQ(u.id, QStringLiteral("5"));
    EXPECT_EQ(u.lastName, QStringLiteral("Demo"));
    EXPECT_EQ(u.fullName(), QStringLiteral("Dana Demo"));
    EXPECT_FALSE(u.email);
    EXPECT_EQ(u.phoneNumber, QStringLiteral("+13055550101"));
    EXPECT_FALSE(u.isGoogleAuthenticatorEnabled);  // absent
    EXPECT_FALSE(u.sipConfig);
    ASSERT_EQ(u.domainsUsers.size(), 2);
    EXPECT_EQ(u.domainsUsers[0].domainDescription, QStringLiteral("Acme"));
    // The body gives no size for the domain, so this is the default.
    EXPECT_EQ(u.domainsUsers[0].msgSize, 256);
    EXPECT_FALSE(u.domainsUsers[1].domainDescription);
    EXPECT_FALSE(u.domainsUsers[1].domainParentUuid);

    // Renaming the member to "lastName" must fail: the server reader does not accept the local
    // form's spelling as an alternative.
    QJsonObject camel = obj(kFullUser);
    camel.remove(QStringLiteral("lastname"));
    camel.insert(QStringLiteral("lastName"), QStringLiteral("Demo"));
    EXPECT_THROW(UserConverter::fullUserFromJson(camel), TypeError);

    // The domain list is required here, while loginFrom answers an empty list when it is absent.
    QJsonObject noDomains = obj(kFullUser);
    noDomains.remove(QStringLiteral("domainsUsers"));
    EXPECT_THROW(UserConverter::fullUserFromJson(noDomains), TypeError);

    // The two-factor flag is lenient: absent and null both read as false.
    QJsonObject twoFactor = obj(kFullUser);
    twoFactor.insert(QStringLiteral("isGoogleAuthenticatorEnabled"), true);
    EXPECT_TRUE(UserConverter::fullUserFromJson(twoFactor).isGoogleAuthenticatorEnabled);
    twoFactor.insert(QStringLiteral("isGoogleAuthenticatorEnabled"), QJsonValue::Null);
    EXPECT_FALSE(UserConverter::fullUserFromJson(twoFactor).isGoogleAuthenticatorEnabled);
}

// The SIP account is set by hand so that its absence afterwards shows the local form drops it. The
// domains compare equal because these have the default size 256 and no parent; the local form does
// not keep other values for those fields.
TEST(UserConverterTest, FullUserSurvivesTheLocalFormExceptSipConfig)
{
    User u = UserConverter::fullUserFromJson(obj(kFullUser));
    u.sipConfig = SipConfigModel{QStringLiteral("1"), QStringLiteral("p"), QStringLiteral("u")};
    const User back = UserConverter::userFromJsonLocalStorage(UserConverter::userToJsonLocalStorage(u));
    EXPECT_EQ(back.id, u.id);
    EXPECT_EQ(back.lastName, u.lastName);
    EXPECT_EQ(back.roles, u.roles);
    EXPECT_EQ(back.domainsUsers, u.domainsUsers);
    EXPECT_FALSE(back.sipConfig);
}

} // namespace
