#pragma once

#include "ui/base/bloc/base_bloc.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/base/bloc/loading_bloc.h"
#include "utils/rx/behavior_subject.h"

#include <QList>
#include <QString>

#include <memory>

class LocalBiometricsAuth;
class Logger;
class UserRepository;

// The controller of a biometric sign-in set-up. This build signs in without
// biometrics: no screen uses it and it has no operations; it only holds its
// streams until disposed.
class BiometricAuthConfigBloC : public BaseBloC, public LoadingBloC, public ErrorHandlerBloC {
public:
    BiometricAuthConfigBloC(std::shared_ptr<LocalBiometricsAuth> biometrics, std::shared_ptr<Logger> logger,
                            std::shared_ptr<UserRepository> userRepository);

    BehaviorSubject<bool>& availableStream() { return available_; }
    BehaviorSubject<bool>& enabledStream() { return enabled_; }
    // The biometric kinds the platform offers, by name.
    BehaviorSubject<QList<QString>>& kindsStream() { return kinds_; }

    void dispose() override;

private:
    std::shared_ptr<LocalBiometricsAuth> biometrics_;
    std::shared_ptr<Logger> logger_;
    std::shared_ptr<UserRepository> userRepository_;
    BehaviorSubject<bool> available_{false};
    BehaviorSubject<bool> enabled_{false};
    BehaviorSubject<QList<QString>> kinds_;
};
