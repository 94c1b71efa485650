/*
 * Checks how server answers become ServerException, and how BaseRepository turns thrown exceptions
 * into Result errors and log lines. The factories fromJson and fromString choose a text by status,
 * while validationError also looks at the detail and message members of the body. Expected texts
 * are looked up through S(), so the tables do not depend on the wording of the strings. The
 * repository tests capture log lines with RecordingLogger, supplied either by overriding
 * errorLogger() or through the registry.
 */
#include "data/repositories_impl/base_repository.h"
#include "domain/exceptions/server_exception.h"
#include "domain/exceptions/socket_exception.h"
#include "domain/exceptions/type_error.h"
#include "res/strings/custom_localizations_delegate.h"
#include "support/registry_scope.h"
#include "utils/logger.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Dereferences the delegate's current strings, so those must be set before a test calls it.
const StringsBase& S()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

// Text that does not parse, or is not an object, yields an empty object. A typing mistake in a
// table row therefore shows up as missing members, not as a parse failure.
QJsonValue json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// An unauthorized answer does not keep its status: 401 becomes code 1000 with an empty message,
// and toString() is empty too, so there is no text to show. The path is still kept.
TEST(ServerExceptionTest, FromJsonUnauthorizedIsSilentCode1000)
{
    const auto e = ServerException::fromJson(401, json("{}"), QStringLiteral("/api/users/me"));
    EXPECT_EQ(e.code(), 1000);
    EXPECT_EQ(e.message(), QString());
    EXPECT_EQ(e.path(), QStringLiteral("/api/users/me"));
    EXPECT_EQ(e.toString(), QString());
}

// Holds a pointer to a member function instead of the text itself, so the string is fetched when
// the test runs and not when the table is built.
struct StatusCase {
    int status;
    QString (StringsBase::*text)() const;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// StatusCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const StatusCase& c, std::ostream* os)
{
    *os << c.status;
}

class ServerExceptionStatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ServerExceptionStatusTest, FromJsonTakesTheTextOfTheStatus)
{
    const auto e = ServerException::fromJson(GetParam().status, json("{}"), QStringLiteral("/api/x"));
    EXPECT_EQ(e.code(), GetParam().status);
    EXPECT_EQ(e.message(), (S().*GetParam().text)());
    // what() has to carry the same text as message(), encoded as UTF-8.
    EXPECT_EQ(QString::fromUtf8(e.what()), (S().*GetParam().text)());
}

// 422 has no text of its own here: it falls back to the internal server error text while code()
// still reports 422.
INSTANTIATE_TEST_SUITE_P(Statuses, ServerExceptionStatusTest,
                         ::testing::Values(StatusCase{400, &StringsBase::badRequest},
                                           StatusCase{403, &StringsBase::forbidden},
                                           StatusCase{404, &StringsBase::notFound},
                                           StatusCase{500, &StringsBase::internalServerError},
                                           StatusCase{422, &StringsBase::internalServerError}));

TEST(ServerExceptionTest, FromStringUsesTheFaxPathAndMarksAMissingAnswer)
{
    // No status means no answer arrived. hasCode() is then false, and the text ends in -1 where a
    // reader might look for a status.
    const auto none = ServerException::fromString(std::nullopt, QByteArray());
    EXPECT_FALSE(none.hasCode());
    EXPECT_EQ(none.message(), S().internalServerError() + QStringLiteral(" -1"));
    EXPECT_EQ(none.path(), QStringLiteral("/api/faxes"));

    // The same mapping to the silent code 1000 as in fromJson, and the raw body does not leak into
    // the message.
    const auto unauthorized = ServerException::fromString(401, QByteArray("raw"));
    EXPECT_EQ(unauthorized.code(), 1000);
    EXPECT_EQ(unauthorized.message(), QString());
}

TEST(ServerExceptionTest, ToStringAndLogInfo)
{
    // Without a message, toString() falls back to the bare code.
    EXPECT_EQ(ServerException(503, std::nullopt).toString(), QStringLiteral("Error 503"));
    EXPECT_EQ(ServerException(404, QStringLiteral("gone"), QStringLiteral("/api/calls")).toLogInfo(),
              QStringLiteral("[404] gone (/api/calls)"));
    // validationError() records no path, which the log line prints as (null).
    const auto validation = ServerException::validationError(400, json("{}"));
    EXPECT_EQ(validation.toLogInfo(), QStringLiteral("[400] %1 (null)").arg(S().badRequest()));
}

// One row of the validation table: the status and body that go in, and the string expected to come
// out. The name becomes the test's name, so it may hold only letters, digits and underscores.
struct ValidationCase {
    const char* name;
    int status;
    const char* body;
    QString (StringsBase::*text)() const;
};

void PrintTo(const ValidationCase& c, std::ostream* os)
{
    *os << c.name;
}

class ValidationErrorTest : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(ValidationErrorTest, FirstMatchingRowWins)
{
    const auto e = ServerException::validationError(GetParam().status, json(GetParam().body));
    EXPECT_EQ(e.code(), GetParam().status);
    EXPECT_EQ(e.message(), (S().*GetParam().text)());
    // Unlike fromJson, this factory is given no path, so there is none to report.
    EXPECT_FALSE(e.path().has_value());
}

// The uniqueness text matches at any status tried, even 500, and comes before the credentials text
// when both are present. The credentials row needs 401: with 400 the same message ends as
// badRequest. Matching looks for a part of the text, since "Invalid credentials." with a full stop
// still matches, and it is case-sensitive. A 401 that matches nothing gets the authorization text
// and keeps code 401, where fromJson would give 1000.
INSTANTIATE_TEST_SUITE_P(
    Rows, ValidationErrorTest,
    ::testing::Values(
        ValidationCase{"uniqueAnyStatus", 500, R"({"detail":"x The contact number must be unique y"})",
                       &StringsBase::contactMustBeUnique},
        ValidationCase{"uniqueBeatsCredentials", 400,
                       R"({"detail":"The contact number must be unique","message":"Invalid credentials"})",
                       &StringsBase::contactMustBeUnique},
        ValidationCase{"credentials401", 401, R"({"message":"Invalid credentials."})", &StringsBase::notValidCredentials},
        ValidationCase{"credentials400FallsThrough", 400, R"({"message":"Invalid credentials"})", &StringsBase::badRequest},
        ValidationCase{"tooLong", 400, R"({"detail":"This value is too long. It should have 500 characters"})",
                       &StringsBase::longTextMessage},
        ValidationCase{"phone", 400, R"({"detail":"+1 is not a valid phone number"})", &StringsBase::invalidPhoneNumber},
        ValidationCase{"phoneWrongStatus", 422, R"({"detail":"x is not a valid phone number"})",
                       &StringsBase::internalServerError},
        ValidationCase{"card", 400, R"({"detail":"Card number is invalid"})", &StringsBase::invalidCardNumber},
        ValidationCase{"invoiceNotOpen", 400, R"({"detail":"The invoice is not open"})", &StringsBase::invoiceNotOpen},
        ValidationCase{"repeatedPayment", 400, R"({"detail":"This payment was already sent"})",
                       &StringsBase::paymentAlreadySent},
        ValidationCase{"twoFactor", 401, R"({"message":"Invalid two-factor authentication code"})",
                       &StringsBase::notValidTwoFactorCode},
        ValidationCase{"caseSensitive", 401, R"({"message":"invalid credentials"})", &StringsBase::notAuthorization},
        ValidationCase{"plain401StaysAuthorization", 401, R"({})", &StringsBase::notAuthorization},
        ValidationCase{"empty422", 422, R"({})", &StringsBase::internalServerError}),
    [](const auto& info) { return std::string(info.param.name); });

// A member that is present must be a string. A number or an array is rejected even when the array
// contains a text that would match, whereas null counts as absent.
TEST(ServerExceptionTest, ValidationMemberOfWrongTypeIsATypeError)
{
    EXPECT_THROW(ServerException::validationError(400, json(R"({"detail": 12})")), TypeError);
    EXPECT_THROW(ServerException::validationError(401, json(R"({"message": ["Invalid credentials"]})")), TypeError);
    EXPECT_NO_THROW(ServerException::validationError(400, json(R"({"detail": null})")));
}

// BaseRepository ---------------------------------------------------------

class RecordingLogger : public Logger {
public:
    // Collects error reports only; ordinary log lines are dropped, so the checks on errors see
    // nothing else.
    QStringList errors;
    void log(const QString&) override {}
    void error(const QString& report) override { errors << report; }
};

class TestRepository : public BaseRepository {
public:
    // Public so that a test can read what the repository logged through the errorLogger() override
    // below.
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();

protected:
    std::shared_ptr<Logger> errorLogger() const override { return logger; }
};

struct HostCase {
    const char* name;
    AppError error;
    bool hostUnable;
};

void PrintTo(const HostCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostUnableTest : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostUnableTest, DetectsOnlyUnreachableHosts)
{
    EXPECT_EQ(BaseRepository::isHostUnableException(GetParam().error), GetParam().hostUnable);
}

// Both the type and the text count. A refused connection is not a match, because the host was
// reached. The lookup text inside a ServerException or a plain text error does not count either.
INSTANTIATE_TEST_SUITE_P(
    Errors, HostUnableTest,
    ::testing::Values(
        HostCase{"lookup", AppError::of(SocketException(QStringLiteral("Failed host lookup: 'api.example.test'"))), true},
        HostCase{"noRoute", AppError::of(SocketException(QStringLiteral("No route to host"))), true},
        HostCase{"refused", AppError::of(SocketException(QStringLiteral("Connection refused"))), false},
        HostCase{"server", AppError::of(ServerException(404, QStringLiteral("Failed host lookup:"))), false},
        HostCase{"text", AppError(QStringLiteral("Failed host lookup: x")), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BaseRepositoryTest, AbsentErrorIsNotHostUnable)
{
    // A null error has to answer false, so callers need not check before asking.
    EXPECT_FALSE(BaseRepository::isHostUnableException(nullptr));
}

TEST(BaseRepositoryTest, HostLookupFailureBecomesTheNoNetworkTextAndIsStillLogged)
{
    TestRepository repo;
    // The return type is spelled out because the body only throws, and the lambda would otherwise
    // be deduced to return void.
    const Result<int> r = repo.guard<int>([]() -> int {
        throw SocketException(QStringLiteral("Failed host lookup: 'api.example.test'"));
    });
    ASSERT_TRUE(r.isError());
    EXPECT_EQ(r.getError().text(), S().notNetworkConnect());
    // The caller sees the friendly text while the log keeps the original reason; replacing the
    // error before logging it would lose the host lookup detail.
    ASSERT_EQ(repo.logger->errors.size(), 1);
    EXPECT_TRUE(repo.logger->errors[0].contains(QStringLiteral("Failed host lookup")));
}

TEST(BaseRepositoryTest, ServerErrorIsReturnedItselfAndLoggedAsItsLogLine)
{
    TestRepository repo;
    const Result<int> r = repo.guard<int>([]() -> int {
        // A null body is acceptable here, since the text comes from the status.
        throw ServerException::fromJson(500, QJsonValue(), QStringLiteral("/api/calls"));
    });
    ASSERT_TRUE(r.isError());
    // The error keeps its concrete type through guard(), so callers can still branch on the status
    // code.
    const auto* server = r.getError().as<ServerException>();
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->code(), 500);
    EXPECT_EQ(repo.logger->errors, QStringList{QStringLiteral("[500] %1 (/api/calls)").arg(S().internalServerError())});
}

TEST(BaseRepositoryTest, SuccessCarriesTheValueAndLogsNothing)
{
    TestRepository repo;
    // An empty optional is a successful value, not a failure. Callers must therefore test
    // isSuccess() and not whether the value is filled.
    const Result<std::optional<QString>> r = repo.guard<std::optional<QString>>([] { return std::optional<QString>(); });
    ASSERT_TRUE(r.isSuccess());
    EXPECT_FALSE(r.value().has_value());
    // Asking a success for its error throws instead of returning an empty one.
    EXPECT_THROW(r.getError(), std::logic_error);
    EXPECT_TRUE(repo.logger->errors.isEmpty());
}

TEST(BaseRepositoryTest, DefaultLoggerIsTheRegistrysAndMissingRegistryIsHarmless)
{
    RegistryScope scope;
    const auto logger = std::make_shared<RecordingLogger>();
    // The factory captures the shared pointer, so the logger the repository looks up is the very
    // object the test inspects. A plain BaseRepository is used because TestRepository would bypass
    // the registry.
    scope.injector().registerSingleton<Logger>([logger](Injector&) { return logger; });
    BaseRepository repo;
    repo.logException(AppError(QStringLiteral("boom")));
    EXPECT_EQ(logger->errors, QStringList{QStringLiteral("boom")});
}

}  // namespace
