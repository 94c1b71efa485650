#pragma once

#include "ui/base/bloc/base_bloc.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/base/bloc/loading_bloc.h"
#include "ui/settings/security/security_action.h"
#include "ui/settings/security/two_factor_ui_model.h"
#include "utils/rx/behavior_subject.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Logger;
class UserRepository;

// The security page's controller: whether the account has a second factor
// and whether this computer is trusted for it, and making it trusted once
// the account password has been confirmed.
class SecurityConfigBloC : public BaseBloC, public LoadingBloC, public ErrorHandlerBloC {
public:
    SecurityConfigBloC(std::shared_ptr<Logger> logger, std::shared_ptr<UserRepository> userRepository);

    // Nothing until the first loadStatus() that can read the account.
    BehaviorSubject<TwoFactorUIModel>& twoFactorInfoStream() { return twoFactor_; }
    const std::optional<TwoFactorUIModel>& twoFactorModel() const { return twoFactorModel_; }

    // Reads the stored trust flag and the account's second-factor flag and
    // publishes them; without a readable account nothing is published.
    void loadStatus();
    // Asks the service whether `password` is the account's; `done` receives
    // the answer. Anything but an accepted password publishes the
    // password error.
    void validatePassword(const QString& password, std::function<void(bool)> done);
    // Registers this computer as a trusted device; on success the model
    // takes the service's answer, on failure the error is published and the
    // device stays untrusted.
    void trustInThisDevice();
    // The password sheet's confirmation: the action runs only after the
    // service has accepted the password. `done` receives whether it did.
    void confirmAction(SecurityAction action, const QString& password, std::function<void(bool)> done);

    void dispose() override;

private:
    void logUnexpected(const char* where);

    std::shared_ptr<Logger> logger_;
    std::shared_ptr<UserRepository> userRepository_;

    BehaviorSubject<TwoFactorUIModel> twoFactor_;
    std::optional<TwoFactorUIModel> twoFactorModel_;
    const std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};
