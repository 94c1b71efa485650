/*
 * Drives the password-reset bloc against a repository whose answers the test holds back. A request
 * leaves its completion callback in `pendingReset`, and calling that callback plays the service's
 * answer; the loading flag, the error stream and the sent stream are then checked. The callback
 * has to be read after the request that stores it, because a later request overwrites it.
 */
#include "res/strings/custom_localizations_delegate.h"
#include "sign_in_fakes.h"
#include "ui/forgot_password/forgot_password_bloc.h"

#include <gtest/gtest.h>

#include <memory>

TEST(ForgotPasswordBlocTest, SendsOnceAndReportsTheOutcome)
{
    auto users = std::make_shared<DeferredUserRepository>();
    auto bloc = std::make_shared<ForgotPasswordBloC>(users);
    QList<std::optional<QString>> errors;
    auto sub = bloc->errorMessageStream().listen([&](const std::optional<QString>& m) { errors << m; });

    bloc->resetPasswordRequest(QStringLiteral(" ana@acme.test"));
    // Arrives while the first is unanswered, so the bloc drops it and the fake records one call.
    bloc->resetPasswordRequest(QStringLiteral(" ana@acme.test"));
    EXPECT_TRUE(bloc->isLoading());
    EXPECT_EQ(users->calls, QStringList{QStringLiteral("resetPasswordRequest: ana@acme.test")})
        << "sent once, as typed";

    // Refused: the message, and the page may try again.
    (*users->pendingReset)(Result<bool>::error(CustomLocalizationsDelegate::stringsBase->notNetworkConnect()));
    EXPECT_FALSE(bloc->isLoading());
    EXPECT_FALSE(bloc->requestSentStream().hasValue());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.last(), CustomLocalizationsDelegate::stringsBase->notNetworkConnect());

    // Goes out because the refusal cleared the loading flag, and stores a fresh callback to
    // answer.
    bloc->resetPasswordRequest(QStringLiteral("ana@acme.test"));
    (*users->pendingReset)(Result<bool>::success(true));
    EXPECT_FALSE(bloc->isLoading());
    ASSERT_TRUE(bloc->requestSentStream().hasValue());
    EXPECT_TRUE(bloc->requestSentStream().value());
    bloc->dispose();
}

TEST(ForgotPasswordBlocTest, UnexpectedFailuresAndLateAnswers)
{
    auto users = std::make_shared<DeferredUserRepository>();
    users->throws = true;
    auto bloc = std::make_shared<ForgotPasswordBloC>(users);
    std::optional<QString> error;
    auto sub = bloc->errorMessageStream().listen([&](const std::optional<QString>& m) { error = m; });
    bloc->resetPasswordRequest(QStringLiteral("ana@acme.test"));
    // The fake throws inside the call, so the text is there as soon as it returns.
    EXPECT_EQ(error, CustomLocalizationsDelegate::stringsBase->internalServerError());
    EXPECT_FALSE(bloc->isLoading());

    // The sheet closed while its request ran: the answer reaches nobody.
    users->throws = false;
    bloc->resetPasswordRequest(QStringLiteral("ana@acme.test"));
    // Copied so that the callback can still run after the test has let go of the bloc.
    const auto answer = *users->pendingReset;
    bloc->dispose();
    bloc.reset();
    answer(Result<bool>::success(true));
    EXPECT_EQ(error, CustomLocalizationsDelegate::stringsBase->internalServerError());
}
