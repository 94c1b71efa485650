/*
 * Runs the start-up chain: clean-ups first, then the stored sign-in, the token renewal and the
 * reload of the token information, each step starting only if the one before it succeeded. The
 * outcome travels back through the Answer callback to publish(), which keeps the first decision
 * only. Callbacks hold weak pointers, so an answer arriving after the controller is gone is
 * dropped.
 */
#include "ui/splash/splash_bloc.h"

#include "domain/repository/configs_repository.h"
#include "domain/repository/user_repository.h"
#include "utils/image_util.h"
#include "utils/logger.h"

#include <exception>

SplashBloC::SplashBloC(std::shared_ptr<UserRepository> userRepository,
                       std::shared_ptr<ConfigsRepository> configsRepository, std::shared_ptr<Logger> logger)
    : userRepository_(std::move(userRepository)),
      configsRepository_(std::move(configsRepository)),
      logger_(std::move(logger))
{
}

template <class Step>
void SplashBloC::guarded(Step&& step)
{
    // Covers only what `step` does before it returns. A callback that runs later is outside this
    // try and needs its own guarded(), as in isLoggedIn().
    try {
        step();
    } catch (const std::exception& e) {
        logger_->error(QStringLiteral("[Splash] start-up decision failed: %1").arg(QString::fromUtf8(e.what())));
        publish(NavigationPageMode::LOGIN);
    } catch (...) {
        logger_->error(QStringLiteral("[Splash] start-up decision failed"));
        publish(NavigationPageMode::LOGIN);
    }
}

void SplashBloC::initConfigs()
{
    guarded([this] {
        checkInitialConfig();
        sweepPreparedCopies();
        // What an unfinished sign-out left goes before the stored sign-in is read.
        userRepository_->finishSignOut();
        // The controller must be owned by a shared_ptr: otherwise this pointer is empty and the
        // answer is never published.
        std::weak_ptr<SplashBloC> weak = weak_from_this();
        isLoggedIn([weak](bool loggedIn) {
            if (auto self = weak.lock()) self->publish(loggedIn ? NavigationPageMode::HOME : NavigationPageMode::LOGIN);
        });
    });
}

void SplashBloC::checkInitialConfig()
{
    try {
        // Errors stop here, so a failed clean-up is logged without sending the user to sign-in
        // through guarded().
        if (configsRepository_->initialInstallation()) configsRepository_->removeDB();
    } catch (const std::exception& e) {
        logger_->log(QStringLiteral("[Splash] first-run clean-up: %1").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        logger_->log(QStringLiteral("[Splash] first-run clean-up failed"));
    }
}

void SplashBloC::sweepPreparedCopies()
{
    try {
        if (!ImageUtil::sweepPrepared()) logger_->log(QStringLiteral("[Splash] prepared copies of the last run left"));
    } catch (const std::exception& e) {
        logger_->log(QStringLiteral("[Splash] prepared copies: %1").arg(QString::fromUtf8(e.what())));
    }
}

void SplashBloC::isLoggedIn(Answer answer)
{
    const auto stored = userRepository_->currentStoredToken();
    // A successful read can still hold no login, hence the second test before the value is
    // dereferenced.
    if (!stored.isSuccess() || !stored.value()) {
        answer(false);
        return;
    }
    const LoginModel& login = *stored.value();
    // With two-factor sign-in on and its second step unfinished, the login is not resumed; with
    // both flags true it goes on to the renewal.
    if (login.twoFaEnabled && !login.authCompleted) {
        answer(false);
        return;
    }
    std::weak_ptr<SplashBloC> weak = weak_from_this();
    userRepository_->refreshSecurityToken([weak, answer](bool renewed) {
        auto self = weak.lock();
        if (!self) return;
        if (!renewed) {
            answer(false);
            return;
        }
        // `self` keeps the controller alive during the step. Capturing by reference works because
        // guarded() runs the step at once.
        self->guarded([&self, &answer] { self->reloadTokenUserInfo(answer); });
    });
}

void SplashBloC::reloadTokenUserInfo(Answer answer)
{
    std::weak_ptr<SplashBloC> weak = weak_from_this();
    userRepository_->refreshTokenInfo([weak, answer](Result<std::optional<Token>> result) {
        if (!weak.lock()) return;
        // A reload that succeeds without bringing a token counts as not signed in.
        answer(result.isSuccess() && result.value().has_value());
    });
}

void SplashBloC::publish(NavigationPageMode mode)
{
    // One decision per start: a late second answer changes nothing.
    if (initialData_.hasValue()) return;
    sinkAdd(initialData_, InitialData{mode});
}

void SplashBloC::dispose()
{
    initialData_.close();
    disposeLoadingBloC();
    disposeErrorHandlerBloC();
}
