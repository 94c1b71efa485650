#pragma once

#include "local_biometrics_auth/local_biometrics_auth.h"

#include <memory>

class Logger;
class Preferences;
class SecureStore;
class UserDao;

// Linux has no operating-system biometric prompt: authenticate() answers
// false without an error and isAvailable() is false. The record can still
// be written and removed; its "token" is a random secret of this device.
class LocalBiometricsAuthImpl : public LocalBiometricsAuth {
public:
    LocalBiometricsAuthImpl(std::shared_ptr<Logger> logger, std::shared_ptr<UserDao> userDao,
                            SecureStore* store = nullptr, std::shared_ptr<Preferences> preferences = nullptr);

    bool isAvailable() const override { return false; }
    bool authenticate(const QString& reason) override;
    QMap<QString, QString> saveBiometricAuthMethod() override;
    bool removeBiometricAuthMethod() override;

private:
    SecureStore& store() const;

    std::shared_ptr<Logger> logger_;
    std::shared_ptr<UserDao> userDao_;
    SecureStore* store_;
    std::shared_ptr<Preferences> preferences_;
};
