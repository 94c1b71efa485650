#pragma once

#include <QMap>
#include <QString>

// The biometric sign-in method: the platform prompt and the record that
// identifies this device and user in the secure store.
class LocalBiometricsAuth {
public:
    virtual ~LocalBiometricsAuth() = default;

    // Whether the platform can show a biometric prompt at all.
    virtual bool isAvailable() const = 0;
    // Shows the platform prompt with `reason`; true when the user passed it.
    virtual bool authenticate(const QString& reason) = 0;
    // Writes the record {"token", "user", "id"} and returns it. Throws when
    // the secure store refuses it.
    virtual QMap<QString, QString> saveBiometricAuthMethod() = 0;
    // Deletes the record from the secure store and its legacy preference copy.
    virtual bool removeBiometricAuthMethod() = 0;
};
