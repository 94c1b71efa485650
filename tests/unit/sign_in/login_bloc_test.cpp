/*
 * Runs the sign-in bloc through its password step and its code step, with fakes for the
 * repository, settings, access flags, logger and calls. The fixture listens to the error and login
 * streams and counts what arrives, while the fakes record what the bloc asked of them. A test
 * either lets the repository answer inside the call, by clearing `deferLogin` or `deferCode` and
 * preparing the answer first, or keeps the answer pending and delivers it by calling the stored
 * callback. No event loop is turned, so the effects are checked directly after the call that
 * causes them.
 */
#include "domain/exceptions/server_exception.h"
#include "domain/exceptions/socket_exception.h"
#include "sign_in_fakes.h"
#include "support/current_strings.h"
#include "support/fakes/fake_sip_call_manager.h"
#include "ui/login/login_bloc.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds a new bloc and new fakes for each test. The fakes are shared pointers, so a test can
// change their answers or read their records after the bloc has been given them.
class LoginBlocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The call manager goes in as a function that reads `calls` when it is run, not as the
        // pointer itself.
        bloc = std::make_shared<LoginBloC>(users, logger, configs, access, [this] { return calls; });
        errorsSub = bloc->errorMessageStream().listen([this](const std::optional<QString>& m) { errors << m; });
        loginsSub = bloc->onUserLogin().listen([this](const LoginModel&) { ++logins; });
    }
    // Dereferences `bloc`, so a test that resets it has to put another one there before it ends.
    void TearDown() override { bloc->dispose(); }

    std::shared_ptr<DeferredUserRepository> users = std::make_shared<DeferredUserRepository>();
    std::shared_ptr<FakeConfigsRepository> configs = std::make_shared<FakeConfigsRepository>();
    std::shared_ptr<FakeAccessManager> access = std::make_shared<FakeAccessManager>();
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    std::shared_ptr<FakeSipCallManager> calls = std::make_shared<FakeSipCallManager>();
    std::shared_ptr<LoginBloC> bloc;
    QList<std::optional<QString>> errors;
    int logins = 0;
    // Declared after the bloc, the list and the counter, so both subscriptions are destroyed
    // before the things their callbacks write to.
    Subscription errorsSub;
    Subscription loginsSub;

    // Order matters, as the lists are compared whole: SIP calling on, DISA calling off, and the
    // end of the first run last. The flags are recorded as 1 and 0.
    const QStringList firstRunWrites{QStringLiteral("setSIPCallConfig:1"), QStringLiteral("setDISACallConfig:0"),
                                     QStringLiteral("setFinishInitialConfiguration")};
    // Leaves out the question whether this is a first run, which is recorded too but writes
    // nothing. It filters a copy, so the fake keeps its full record.
    QStringList writes() const
    {
        QStringList w = configs->calls;
        w.removeAll(QStringLiteral("initialInstallation"));
        return w;
    }
};

// Makes a rejection whose JSON body has one member. The table puts the text under "message" or
// "detail" to cover both shapes.
AppError serverAnswer(int status, const char* member, const char* text)
{
    return AppError::of(ServerException::validationError(status, QJsonObject{{QLatin1String(member), QLatin1String(text)}}));
}

// The error and the expected text are functions, so the localized strings are looked up when the
// test runs and not when the table is built. `name` becomes part of the test's name, so it has to
// be unique and limited to letters and digits.
struct ErrorCase {
    const char* name;
    std::function<AppError()> error;
    std::optional<QString> (*expected)();
};

// The fixture already derives from `::testing::Test`, so the parameter comes in through
// `WithParamInterface`; `TestWithParam` would bring a second `Test` base.
class LoginErrorMappingTest : public LoginBlocTest, public ::testing::WithParamInterface<ErrorCase> {};

} // namespace

// What the user reads when a step fails: the service's rejection of the
// credentials or the code, an unreachable service, any other answer (the text
// of its status), and an unrecovered unauthorised answer (nothing).
TEST_P(LoginErrorMappingTest, ShowsTheTextForTheFailure)
{
    const ErrorCase& c = GetParam();
    users->loginAnswer = Result<LoginModel>::error(c.error());
    // Makes the fake answer with `loginAnswer` before `login` returns.
    users->deferLogin = false;
    bloc->login(QStringLiteral("ana@acme.test"), QStringLiteral("secret"));
    // Holds for the case without a text as well: the stream still emits, but an empty optional.
    // Without this check `last()` could be called on an empty list.
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors.last(), c.expected());
    EXPECT_EQ(logins, 0);
    EXPECT_FALSE(bloc->isLoading());
    EXPECT_FALSE(bloc->twoFactorStream().value());
}

// The two 401 answers differ in their message alone, so the bloc has to read the text to tell a
// wrong password from a wrong code. The 400 answer carries "Missing username", yet the text of its
// status is what is expected.
INSTANTIATE_TEST_SUITE_P(
    Table, LoginErrorMappingTest,
    ::testing::Values(
        ErrorCase{"InvalidCredentials", [] { return serverAnswer(401, "message", "Invalid credentials."); },
                  [] { return std::optional<QString>(s().notValidCredentials()); }},
        ErrorCase{"WrongCode", [] { return serverAnswer(401, "message", "Invalid two-factor authentication code"); },
                  [] { return std::optional<QString>(s().notValidTwoFactorCode()); }},
        // The repository turns an unreachable host into this text; a refused
        // connection arrives as the socket error itself.
        ErrorCase{"NoNetwork", [] { return AppError(s().notNetworkConnect()); },
                  [] { return std::optional<QString>(s().notNetworkConnect()); }},
        ErrorCase{"ConnectionRefused", [] { return AppError::of(SocketException(QStringLiteral("Connection refused"))); },
                  [] { return std::optional<QString>(s().notNetworkConnect()); }},
        ErrorCase{"ServerError", [] { return serverAnswer(500, "message", "Internal error"); },
                  [] { return std::optional<QString>(s().internalServerError()); }},
        ErrorCase{"BadRequest", [] { return serverAnswer(400, "detail", "Missing username"); },
                  [] { return std::optional<QString>(s().badRequest()); }},
        ErrorCase{"UnauthorizedUnrecovered",
                  [] { return AppError::of(ServerException(ServerException::kUnauthorizedUnrecovered, QString())); },
                  [] { return std::optional<QString>(); }}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// Anything the repository throws becomes the internal-error text, logged.
TEST_F(LoginBlocTest, AnUnexpectedFailureShowsTheInternalErrorText)
{
    // The fake throws before it records or stores anything, so the bloc's own handling of the
    // exception is what clears the loading flag.
    users->throws = true;
    bloc->login(QStringLiteral("ana@acme.test"), QStringLiteral("secret"));
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors.last(), s().internalServerError());
    EXPECT_EQ(logger->errors.size(), 1);
    EXPECT_FALSE(bloc->isLoading());

    // `throws` is still set, so the code step fails in the same way without a password step having
    // succeeded.
    bloc->validateTwoFactorCode(QStringLiteral("123456"), false);
    EXPECT_EQ(errors.last(), s().internalServerError());
    EXPECT_FALSE(bloc->isLoading());
}

// Without a second factor (or with one already passed) the sign-in completes
// at once: access flags, the first-run calling mode, then the announcement.
TEST_F(LoginBlocTest, WithoutASecondFactorTheSignInCompletesAtOnce)
{
    for (const bool authCompleted : {false, true}) {
        // Gives (false, false), no second factor, and then (true, true), a second factor already
        // passed. Neither leaves a code to ask for.
        users->loginAnswer = Result<LoginModel>::success(loginModel(authCompleted, authCompleted));
        users->deferLogin = false;
        // Set again in each pass, because finishing the first run in the previous pass cleared it.
        // The record is emptied too, so that `writes()` covers one sign-in.
        configs->newInstallation = true;
        configs->calls.clear();
        const int before = logins;
        bloc->login(QStringLiteral(" ana@acme.test "), QStringLiteral("secret"));
        EXPECT_EQ(logins, before + 1);
        EXPECT_FALSE(bloc->twoFactorStream().value());
        EXPECT_EQ(writes(), firstRunWrites);
        EXPECT_EQ(configs->sipCall, true);
        EXPECT_EQ(configs->disaCall, false);
        EXPECT_FALSE(bloc->isLoading());
    }
    // One computation for each of the two passes.
    EXPECT_EQ(access->computations, 2);
    EXPECT_EQ(users->calls.first(), QStringLiteral("login: ana@acme.test ")) << "the e-mail is sent as typed";
    EXPECT_EQ(calls->registers, 2) << "each completed sign-in registers the extension";
}

// A completed sign-in registers the extension unless it is registered; a
// sign-in waiting for its code, or one that failed, registers nothing.
TEST_F(LoginBlocTest, ACompletedSignInRegistersTheExtension)
{
    users->deferLogin = false;
    users->deferCode = false;
    // A rejected password comes first, to show that a failure leaves the counter at zero.
    users->loginAnswer = Result<LoginModel>::error(serverAnswer(401, "message", "Invalid credentials."));
    bloc->login(QStringLiteral("ana@acme.test"), QStringLiteral("wrong"));
    EXPECT_EQ(calls->registers, 0);

    users->loginAnswer = Result<LoginModel>::success(loginModel(true, false));
    bloc->login(QStringLiteral("sam@acme.test"), QStringLiteral("secret"));
    EXPECT_EQ(calls->registers, 0) << "the code is still to come";
    users->twoFactorAnswer = Result<LoginModel>::success(loginModel(true, true));
    bloc->validateTwoFactorCode(QStringLiteral("424242"), false);
    EXPECT_EQ(calls->registers, 1);

    // From here the manager reports the extension as registered, so the next completed sign-in
    // must leave the counter at 1.
    calls->registered = true;
    users->loginAnswer = Result<LoginModel>::success(loginModel(false, true));
    bloc->login(QStringLiteral("ana@acme.test"), QStringLiteral("secret"));
    // The completed code and this password sign-in; the rejected one and the one that waited for
    // its code do not count.
    EXPECT_EQ(logins, 2);
    EXPECT_EQ(calls->registers, 1) << "a registered extension is left alone";
}

// With a second factor the code form comes first; the first-run calling mode
// is written only once the code passed, and the access flags are computed
// from the user stored then.
TEST_F(LoginBlocTest, TheFirstRunSettingsWaitForTheSecondFactor)
{
    // The fake starts as a new installation, so the writes are due as soon as a sign-in completes.
    // That is what gives the empty lists below their meaning.
    users->loginAnswer = Result<LoginModel>::success(loginModel(true, false));
    users->deferLogin = false;
    bloc->login(QStringLiteral("sam@acme.test"), QStringLiteral("secret"));
    EXPECT_TRUE(bloc->twoFactorStream().value());
    EXPECT_EQ(logins, 0);
    EXPECT_TRUE(writes().isEmpty()) << "nothing is written before the code passed";

    // A wrong code: the form stays, still nothing written.
    users->twoFactorAnswer = Result<LoginModel>::error(serverAnswer(401, "message", "Invalid two-factor authentication code"));
    users->deferCode = false;
    // Trusts the device here and not in the second try, so the record shows that the choice is
    // passed on with each code.
    bloc->validateTwoFactorCode(QStringLiteral("000000"), true);
    EXPECT_EQ(errors.last(), s().notValidTwoFactorCode());
    EXPECT_TRUE(bloc->twoFactorStream().value());
    EXPECT_TRUE(writes().isEmpty());
    EXPECT_EQ(logins, 0);

    users->twoFactorAnswer = Result<LoginModel>::success(loginModel(true, true));
    bloc->validateTwoFactorCode(QStringLiteral("424242"), false);
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(writes(), firstRunWrites);
    // The rejected code adds none, so the count goes from 1 after the password to 2 after the
    // accepted code.
    EXPECT_EQ(access->computations, 2) << "after the password and after the code";
    EXPECT_TRUE(bloc->twoFactorStream().value()) << "the code form stays until the page is left";
    EXPECT_EQ(users->calls, (QStringList{QStringLiteral("login:sam@acme.test"),
                                         QStringLiteral("twoFactorCheckCode:000000:trust"),
                                         QStringLiteral("twoFactorCheckCode:424242:no-trust")}));
}

// After the first run nothing is written again; a store that refuses to end
// the first run shows the internal-error text but does not stop the sign-in.
TEST_F(LoginBlocTest, FirstRunWritesHappenOnceAndTheirFailureDoesNotStopTheSignIn)
{
    users->loginAnswer = Result<LoginModel>::success(loginModel(false, false));
    users->deferLogin = false;
    configs->newInstallation = false;
    bloc->login(QStringLiteral("ana@acme.test"), QStringLiteral("secret"));
    EXPECT_TRUE(writes().isEmpty());
    EXPECT_EQ(logins, 1);

    configs->newInstallation = true;
    configs->throwOnFinish = true;
    bloc->login(QStringLiteral("ana@acme.test"), QStringLiteral("secret"));
    // The record was not cleared between the two sign-ins, so equality also shows that the first
    // added nothing. The finishing call appears because the fake records it before it throws.
    EXPECT_EQ(writes(), firstRunWrites);
    EXPECT_EQ(errors.last(), s().internalServerError());
    EXPECT_EQ(logins, 2);
}

// While a request runs, submitting again (Enter in a field) sends nothing.
TEST_F(LoginBlocTest, NothingIsSentAgainWhileARequestRuns)
{
    // `deferLogin` is on by default, so this request stays open until its callback is called.
    bloc->login(QStringLiteral("ana@acme.test"), QStringLiteral("secret"));
    EXPECT_TRUE(bloc->isLoading());
    bloc->login(QStringLiteral("ana@acme.test"), QStringLiteral("secret"));
    EXPECT_EQ(users->calls.size(), 1);
    (*users->pendingLogin)(Result<LoginModel>::success(loginModel(true, false)));
    // The flag has to fall here, or the code below would be dropped as a second submission.
    EXPECT_FALSE(bloc->isLoading());

    bloc->validateTwoFactorCode(QStringLiteral("424242"), true);
    bloc->validateTwoFactorCode(QStringLiteral("424242"), true);
    EXPECT_EQ(users->calls.size(), 2);
    // Stops the test before an empty optional is dereferenced.
    ASSERT_TRUE(users->pendingCode.has_value());
    (*users->pendingCode)(Result<LoginModel>::error(QStringLiteral("no")));
    EXPECT_FALSE(bloc->isLoading());
    bloc->validateTwoFactorCode(QStringLiteral("424242"), true);
    EXPECT_EQ(users->calls.size(), 3) << "once the answer is in, a new try goes";
}

// A page left while its sign-in runs: the late answer changes nothing.
TEST_F(LoginBlocTest, ALateAnswerAfterDisposalIsDropped)
{
    bloc->login(QStringLiteral("ana@acme.test"), QStringLiteral("secret"));
    // Taken before the reset; the callback has to work without the bloc being alive.
    const auto answer = *users->pendingLogin;
    bloc->dispose();
    bloc.reset();
    answer(Result<LoginModel>::success(loginModel(false, false)));
    EXPECT_EQ(logins, 0);
    // On a new installation a completed sign-in would at least ask about the first run, so an
    // empty record shows that the answer went nowhere.
    EXPECT_TRUE(configs->calls.isEmpty());
    bloc = std::make_shared<LoginBloC>(users, logger, configs, access);  // for TearDown
}
