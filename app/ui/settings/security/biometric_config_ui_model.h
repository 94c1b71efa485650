#pragma once

// The biometric section of the security page. This build signs in without
// biometrics: nothing makes one, and the section stays empty.
struct BiometricConfigUIModel {
    bool shown = false;

    bool operator==(const BiometricConfigUIModel&) const = default;
};
