/*
 * Checks the error and loading parts of a controller, and the widget base that owns one. Errors
 * enter through onError and leave as text on a stream, while the loading state sits on a stream
 * that replays its current value. A small controller combines both parts, and a small page obtains
 * it from the registry. Disposal ties them together: it silences both parts, and deleting a page
 * must trigger it.
 */
#include "domain/exceptions/server_exception.h"
#include "domain/exceptions/socket_exception.h"
#include "res/strings/custom_localizations_delegate.h"
#include "support/registry_scope.h"
#include "ui/base/bloc/base_bloc.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/base/bloc/loading_bloc.h"
#include "ui/base/bloc/state_with_bloc.h"
#include "utils/logger_impl.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

class SampleBloC : public BaseBloC, public LoadingBloC, public ErrorHandlerBloC {
public:
    void dispose() override
    {
        // The flag lets a test see that destroying a page reached its controller; both parts are
        // then shut down so later calls are dropped.
        disposed = true;
        disposeLoadingBloC();
        disposeErrorHandlerBloC();
    }
    bool disposed = false;
};

class SamplePage : public QWidget, public StateWithBloC<SampleBloC> {
public:
    SamplePage() : StateWithBloC<SampleBloC>("SamplePageState") {}
    SampleBloC* controller() const { return bloc.get(); }
    // Handing out a second owner keeps the controller alive after its page is deleted, so the flag
    // can still be read.
    std::shared_ptr<SampleBloC> shared() const { return bloc; }
};


} // namespace

struct ErrorCase {
    const char* name;
    AppError error;
    QString expected;
};

class ErrorTextTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorTextTest, ErrorBecomesTheRightText)
{
    EXPECT_EQ(ErrorHandlerBloC::getResponseError(GetParam().error), GetParam().expected);
}

// A server error or plain text keeps its own wording, so the 404 case yields "Not found here". The
// socket case gives the localised no-connection text instead of its host lookup detail, and the
// runtime_error gives the localised internal error instead of "decode".
INSTANTIATE_TEST_SUITE_P(
    Errors, ErrorTextTest,
    ::testing::Values(
        ErrorCase{"server", AppError::of(ServerException(404, QStringLiteral("Not found here"))), QStringLiteral("Not found here")},
        ErrorCase{"text", AppError(QStringLiteral("No User")), QStringLiteral("No User")},
        ErrorCase{"socket", AppError::of(SocketException(QStringLiteral("Failed host lookup: 'x'"))),
                  CustomLocalizationsDelegate::stringsBase->notNetworkConnect()},
        ErrorCase{"other", AppError::of(std::runtime_error("decode")),
                  CustomLocalizationsDelegate::stringsBase->internalServerError()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ErrorHandlerBloCTest, UnrecoveredUnauthorisedClearsTheShownMessage)
{
    SampleBloC bloc;
    std::vector<std::optional<QString>> seen;
    auto sub = bloc.errorMessageStream().listen([&](const std::optional<QString>& m) { seen.push_back(m); });
    bloc.onError(AppError(QStringLiteral("shown")));
    bloc.onError(AppError::of(ServerException(1000, QString())));
    // The second error must emit too: the listener gets "shown" first and then an empty optional,
    // which withdraws the message.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], QStringLiteral("shown"));
    EXPECT_FALSE(seen[1].has_value());
}

TEST(ErrorHandlerBloCTest, LateErrorsAfterDisposeAreDropped)
{
    SampleBloC bloc;
    int seen = 0;
    auto sub = bloc.errorMessageStream().listen([&](const auto&) { ++seen; });
    bloc.dispose();
    bloc.onError(AppError(QStringLiteral("late")));
    bloc.setIsLoading(true);
    EXPECT_EQ(seen, 0);
    EXPECT_FALSE(bloc.isLoading());
}

TEST(LoadingBloCTest, StartsFalseAndReplaysCurrentValue)
{
    SampleBloC bloc;
    EXPECT_FALSE(bloc.isLoading());
    bloc.setIsLoading(true);
    std::vector<bool> seen;
    auto sub = bloc.isLoadingStream().listen([&](bool v) { seen.push_back(v); });
    // Only true arrives, because the listener joined after the change and the initial false is not
    // replayed.
    EXPECT_EQ(seen, std::vector<bool>{true});
}

TEST(StateWithBloCTest, EachScreenGetsItsOwnControllerDisposedWithIt)
{
    RegistryScope scope;
    scope.injector().registerSingleton<Logger>([](Injector&) { return std::make_shared<LoggerImpl>(); });
    scope.injector().registerFactory<SampleBloC>([](Injector&) { return std::make_shared<SampleBloC>(); });

    auto* first = new SamplePage();
    auto* second = new SamplePage();
    ASSERT_NE(first->controller(), second->controller());
    auto firstBloc = first->shared();
    auto secondBloc = second->shared();
    delete first;
    EXPECT_TRUE(firstBloc->disposed);
    EXPECT_FALSE(secondBloc->disposed);
    delete second;
    EXPECT_TRUE(secondBloc->disposed);
}
