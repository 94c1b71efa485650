#pragma once

#include "domain/models/login_model.h"
#include "ui/base/bloc/base_bloc.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/base/bloc/loading_bloc.h"
#include "utils/rx/behavior_subject.h"
#include "utils/rx/publish_subject.h"

#include <functional>
#include <memory>

class AccessManager;
class ConfigsRepository;
class Logger;
class SipCallManager;
class UserRepository;

// The sign-in controller: e-mail and password, then, when the account asks
// for it, the authenticator code. A completed sign-in is announced on
// onUserLogin(); the page then opens the home shell.
//
// A request is not sent again while one runs (Enter in a field submits too).
// The first-run calling mode (VoIP on, cellular off) is written when the
// sign-in is complete, that is after the second factor when one is asked.
// A completed sign-in also starts the SIP registration when the extension is
// not registered yet, so the user can place and take calls at once.
class LoginBloC : public BaseBloC,
                  public LoadingBloC,
                  public ErrorHandlerBloC,
                  public std::enable_shared_from_this<LoginBloC> {
public:
    // Looked up when a sign-in completes (the call manager is not built
    // before anyone signs in); an empty lookup registers nothing.
    using CallManagerLookup = std::function<std::shared_ptr<SipCallManager>()>;

    LoginBloC(std::shared_ptr<UserRepository> userRepository, std::shared_ptr<Logger> logger,
              std::shared_ptr<ConfigsRepository> configsRepository, std::shared_ptr<AccessManager> accessManager,
              CallManagerLookup callManager = {});

    // First step; `email` is sent exactly as typed.
    void login(const QString& email, const QString& password);
    // Second step; `trustDevice` registers this device as trusted, false
    // clears an earlier trust.
    void validateTwoFactorCode(const QString& code, bool trustDevice);
    // Marks the first-run set-up as finished; a failure publishes the
    // internal-error text.
    void finishConfig();

    // Each completed sign-in; keeps no value.
    PublishSubject<LoginModel>& onUserLogin() { return onUserLogin_; }
    // True once the account has asked for the second factor; never false again.
    BehaviorSubject<bool>& twoFactorStream() { return twoFactor_; }

    void dispose() override;

private:
    // Access flags, first-run settings, then the announcement.
    void completeSignIn(const LoginModel& model);
    void writeFirstRunSettings();
    void startSipRegistration();
    void unexpected(const QString& where);

    std::shared_ptr<UserRepository> userRepository_;
    std::shared_ptr<Logger> logger_;
    std::shared_ptr<ConfigsRepository> configsRepository_;
    std::shared_ptr<AccessManager> accessManager_;
    CallManagerLookup callManager_;
    PublishSubject<LoginModel> onUserLogin_;
    BehaviorSubject<bool> twoFactor_{false};
};
