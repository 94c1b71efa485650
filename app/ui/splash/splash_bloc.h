#pragma once

#include "ui/base/bloc/base_bloc.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/base/bloc/loading_bloc.h"
#include "ui/splash/initial_data.h"
#include "utils/rx/behavior_subject.h"

#include <functional>
#include <memory>

class ConfigsRepository;
class Logger;
class UserRepository;

// Decides once per start whether the stored sign-in can be resumed (home
// shell) or the user signs in again. On the first run after installation it
// deletes the cache database first; at every start it removes what the last
// run left behind (prepared picture copies, an unfinished sign-out's rest).
class SplashBloC : public BaseBloC,
                   public LoadingBloC,
                   public ErrorHandlerBloC,
                   public std::enable_shared_from_this<SplashBloC> {
public:
    using Answer = std::function<void(bool)>;

    SplashBloC(std::shared_ptr<UserRepository> userRepository, std::shared_ptr<ConfigsRepository> configsRepository,
               std::shared_ptr<Logger> logger);

    // Runs the whole decision and publishes one InitialData. Anything that
    // goes wrong unexpectedly leads to the sign-in page rather than leaving
    // the splash on screen.
    void initConfigs();
    // The first-run clean-up; never fails towards its caller.
    void checkInitialConfig();
    // The prepared picture copies an earlier run left (no draft and no
    // sending outlives its run) go; never fails towards its caller.
    void sweepPreparedCopies();
    // True when the stored sign-in can be resumed.
    void isLoggedIn(Answer answer);
    // True when the sign-in information was reloaded and a token came back.
    void reloadTokenUserInfo(Answer answer);

    // Replays its latest value to every new listener.
    BehaviorSubject<InitialData>& initialDataStream() { return initialData_; }

    void dispose() override;

private:
    void publish(NavigationPageMode mode);
    // Runs `step`; an exception it throws is logged and leads to sign-in.
    template <class Step>
    void guarded(Step&& step);

    std::shared_ptr<UserRepository> userRepository_;
    std::shared_ptr<ConfigsRepository> configsRepository_;
    std::shared_ptr<Logger> logger_;
    BehaviorSubject<InitialData> initialData_;
};
